// The macro editor: record with startRecord / "macroItem" / stopRecord, edit the steps and their
// delays, see what the keyboard's macro memory has left, write the macro and read it back, and
// assign it to a key.

import { request, on } from '../bridge.js';
import { state, listen, activeProfile } from '../state.js';
import { t, onLanguageChange } from '../i18n.js';
import { el, field, replaceChildren, formatBytes, reportError, radioGroup, onChoose, toast } from '../ui.js';
import { desktop } from '../desktop.js';
import * as blocks from '../blocks.js';
import { keyName, keyId, LAYOUT } from '../keymap.js';
import { readDirectory, writeMacro, writeMacros, macroEdited } from '../keyboard.js';
import { changeProfile } from '../edit.js';
import { macroName, capName } from './keysview.js';
import { beforeReplacing } from '../undo.js';

let view = null;
// What the desktop keeps from a recording, said while one runs.
const RECORDING_NOTES = { xwindows: 'desktop.recordingXWindows', thisprogram: 'desktop.recordingThisProgram' };
let selectedSlot = null;
let recording = false;
let directory = null; // the first keyboard's macro directory, null when unknown
let lastWrite = null; // { slot, text, ok }
let recordedOver = null; // while recording over earlier steps: { count, report }

const selectedMacro = () => activeProfile()?.macros.find((m) => m.slot === selectedSlot) || null;
const editMacros = (mutate) => {
  macroEdited(selectedSlot);
  return changeProfile('macros', (profile) => mutate(profile.macros.find((m) => m.slot === selectedSlot), profile));
};

function freeSlot(profile) {
  for (let slot = 1; slot <= blocks.MACRO_SLOTS; ++slot) if (!profile.macros.some((m) => m.slot === slot)) return slot;
  return null;
}

function newMacro() {
  const profile = activeProfile();
  const slot = freeSlot(profile);
  if (slot === null) return;
  selectedSlot = slot;
  macroEdited(slot);
  changeProfile('macros', (p) => {
    // Unnamed: the list calls it "Macro 1" in whatever language the page speaks.
    p.macros.push({ slot, name: '', repeat: 'once', delays: 'recorded', fixedDelay: 50, steps: [] });
  });
}

// One recorded step from "macroItem": kind "0" key (value "1" pressed, "0" released), "2" delay.
export function stepFromItem(kind, value, code, ext) {
  if (kind === '2') return { type: 'delay', ms: Math.max(0, parseInt(value, 10) || 0) };
  return { type: value === '1' ? 'down' : 'up', code: parseInt(code, 10) || 0, ext: ext === '1' };
}

async function startRecording() {
  const macro = selectedMacro();
  if (!macro) return;
  // The earlier steps go at once (the new ones replace them); the toast after Stop can bring
  // them back.
  const earlier = macro.steps;
  recordedOver = earlier.length ? { count: earlier.length, report: beforeReplacing(state.activeMode) } : null;
  macro.steps = [];
  recording = true;
  render();
  view.querySelector('#macro-recording')?.focus();
  try {
    await request('startRecord', {}, { report: false });
  } catch (error) {
    toast(t('desktop.recordFailed', { text: error.text || error.message }), 'error');
    recording = false;
    recordedOver = null;
    macro.steps = earlier;
    render();
  }
}

async function stopRecording() {
  recording = false;
  const over = recordedOver;
  recordedOver = null;
  try {
    await request('stopRecord');
  } finally {
    const macro = selectedMacro();
    await editMacros(() => {});
    if (over && macro) over.report(t('macros.recordedOver', { macro: macroName(activeProfile(), macro.slot), count: over.count }));
  }
}

// Keys typed while recording belong to the macro, not to the page.
function swallowKeys(event) {
  if (recording) {
    event.preventDefault();
    event.stopPropagation();
  }
}

// Delays are whole milliseconds in a stated range; anything else is refused with a word and the
// field goes back to the value it had.
const DELAY_MAX_MS = 60000;
function delayInput(attributes, value, commit) {
  const range = t('macros.delayRange', { max: formatBytes(DELAY_MAX_MS) });
  const input = el('input', { type: 'number', min: 0, max: DELAY_MAX_MS, step: 1, value, title: range, ...attributes });
  input.addEventListener('change', () => {
    const text = input.value.trim();
    if (!/^\d+$/.test(text) || Number(text) > DELAY_MAX_MS) {
      toast(t('macros.delayRefused', { value: text || '—', max: formatBytes(DELAY_MAX_MS) }), 'error');
      input.value = value;
      return;
    }
    commit(Number(text));
  });
  return input;
}

function stepRow(step, index, count) {
  const move = (delta) => editMacros((macro) => {
    const [moved] = macro.steps.splice(index, 1);
    macro.steps.splice(index + delta, 0, moved);
  });
  let body;
  if (step.type === 'delay') {
    const input = delayInput({ class: 'delay-input', 'aria-label': t('macros.delayMs') }, step.ms,
      (ms) => editMacros((macro) => { macro.steps[index].ms = ms; }));
    body = [el('span', { class: 'step-kind delay' }, t('macros.delay')), input, el('span', { class: 'muted' }, t('macros.ms'))];
  } else {
    body = [el('span', { class: `step-kind ${step.type}` }, t(`macros.${step.type}`)), el('kbd', { translate: 'no' }, capName(keyName(step.code, step.ext)))];
  }
  return el('li', { class: 'step', dataset: { index: String(index) } },
    el('span', { class: 'step-number' }, index + 1), ...body,
    el('span', { class: 'step-actions' },
      el('button', { type: 'button', class: 'icon', title: t('macros.moveUp'), 'aria-label': t('macros.moveUp'), disabled: index === 0, onclick: () => move(-1) }, '↑'),
      el('button', { type: 'button', class: 'icon', title: t('macros.moveDown'), 'aria-label': t('macros.moveDown'), disabled: index === count - 1, onclick: () => move(1) }, '↓'),
      el('button', { type: 'button', class: 'icon danger', title: t('macros.deleteStep'), 'aria-label': t('macros.deleteStep'), onclick: () => editMacros((macro) => { macro.steps.splice(index, 1); }) }, '×')));
}

function memoryLine(macro) {
  let size;
  try {
    size = blocks.encodeMacro(macro).length;
  } catch (error) {
    return { text: t('macros.tooManySteps', { max: blocks.MACRO_MAX_STEPS }), fits: false };
  }
  if (!directory) return { text: t('macros.memoryUnknown'), fits: state.devices.length > 0, size };
  const free = blocks.MACRO_AREA.size - blocks.bytesUsed(directory, macro.slot) - size;
  const fits = blocks.findFreeAddress(directory, size, macro.slot) !== null;
  return {
    text: fits ? t('macros.memoryLine', { size, free: formatBytes(free), total: formatBytes(blocks.MACRO_AREA.size) }) : t('macros.tooBig'),
    fits, size,
  };
}

async function writeToKeyboards(macro) {
  lastWrite = null;
  try {
    for (const device of state.devices) {
      const { address, bytes } = await writeMacro(device, macro);
      const expected = blocks.encodeMacro(macro);
      const same = expected.length === bytes.length && expected.every((b, i) => b === bytes[i]);
      lastWrite = { slot: macro.slot, ok: same, text: same ? t('macros.written', { address: blocks.hexAddress(address), size: bytes.length }) : t('macros.mismatch') };
    }
  } catch (error) {
    reportError(error);
    lastWrite = { slot: macro.slot, ok: false, text: error.message || String(error) };
  }
  await refreshDirectory();
}

async function refreshDirectory() {
  directory = state.devices.length ? await readDirectory(state.devices[0]).catch(() => null) : null;
  render();
}

function editorCard(profile, macro) {
  const name = el('input', { type: 'text', id: 'macro-name', value: macro.name, maxlength: 40, placeholder: t('macros.untitled', { n: macro.slot }) });
  name.addEventListener('change', () => editMacros((m) => { m.name = name.value.trim(); }));
  const memory = memoryLine(macro);
  const delays = radioGroup({ 'aria-label': t('macros.delays'), id: 'macro-delays' },
    ['recorded', 'fixed', 'none'].map((mode) => ({ value: mode, text: t(`macros.delays.${mode}`), id: `macro-delays-${mode}` })),
    macro.delays, (mode) => editMacros((m) => { m.delays = mode; }));
  const fixed = delayInput({ id: 'macro-fixed-delay', disabled: macro.delays !== 'fixed', 'aria-label': t('macros.fixedDelay') },
    macro.fixedDelay, (ms) => editMacros((m) => { m.fixedDelay = ms; }));
  const repeat = el('select', { id: 'macro-repeat' }, blocks.MACRO_REPEAT.map((r) => el('option', { value: r, selected: r === macro.repeat }, t(`macros.repeat.${r}`))));
  repeat.addEventListener('change', () => editMacros((m) => { m.repeat = repeat.value; }));
  const assigned = profile.keys.find((k) => k.action === 'macro' && k.slot === macro.slot);
  const assign = el('select', { id: 'macro-assign' }, el('option', { value: '' }, t('macros.assignNone')),
    LAYOUT.map((k) => el('option', { value: keyId(k.code, k.ext), selected: assigned && keyId(assigned.code, assigned.ext) === keyId(k.code, k.ext) }, capName(k.label))));
  // The list names the one key that plays this macro: choosing another moves it there. The
  // macro reaches the keyboards first, so the key never points at a macro they do not hold.
  onChoose(assign, async (value) => {
    if (value) {
      try {
        await writeMacros(activeProfile());
      } catch (error) {
        reportError(error);
        render();
        return;
      }
    }
    await changeProfile('keys', (p) => {
      p.keys = p.keys.filter((k) => !(k.action === 'macro' && k.slot === macro.slot) && keyId(k.code, k.ext) !== value);
      if (!value) return;
      const [code, ext] = value.split(':').map(Number);
      p.keys.push({ code, ext: ext === 1, action: 'macro', slot: macro.slot });
    });
  });
  const steps = macro.steps;
  return el('div', { class: 'card macro-editor' },
    el('div', { class: 'macro-head' }, field(t('macros.name'), name),
      recording
        ? el('button', { type: 'button', class: 'record stop', id: 'macro-stop', onclick: stopRecording }, t('macros.stop'))
        : el('button', { type: 'button', class: 'record', id: 'macro-record', onclick: startRecording }, t('macros.record'))),
    recording ? el('div', { class: 'recording', id: 'macro-recording', tabindex: '-1', role: 'status' }, t('macros.recording')) : null,
    recording && RECORDING_NOTES[desktop.recording]
      ? el('p', { class: 'warning', id: 'macro-recording-reach' }, t(RECORDING_NOTES[desktop.recording])) : null,
    // The step list is the editor's one scrolling part: name, Record and the options stay in view.
    el('div', { class: 'steps-head' }, el('h3', {}, t('macros.steps')),
      el('button', { type: 'button', class: 'secondary', id: 'macro-add-delay', onclick: () => editMacros((m) => { m.steps.push({ type: 'delay', ms: 50 }); }) }, t('macros.addDelay'))),
    steps.length ? el('ol', { class: 'steps', id: 'macro-steps', 'aria-label': t('macros.steps') }, steps.map((s, i) => stepRow(s, i, steps.length)))
      : el('p', { class: 'muted steps' }, t('macros.noSteps')),
    el('div', { class: 'macro-options' },
      field(t('macros.delays'), el('div', { class: 'inline' }, delays, fixed, el('span', { class: 'muted', 'aria-hidden': 'true' }, t('macros.ms')))),
      el('div', { class: 'macro-options-row' },
        field(t('macros.repeat'), repeat),
        field(t('macros.assign'), assign, assigned ? t('macros.assigned', { key: capName(keyName(assigned.code, assigned.ext)) }) : null))),
    el('div', { class: 'macro-foot' },
      el('div', { class: `memory${memory.fits ? '' : ' full'}`, id: 'macro-memory' }, el('strong', {}, t('macros.memory')), ' ', memory.text),
      el('div', { class: 'actions' },
        el('button', { type: 'button', class: 'primary', id: 'macro-write', disabled: recording || !memory.fits || !state.devices.length || !steps.length, onclick: () => writeToKeyboards(macro) }, t('macros.write')),
        el('button', { type: 'button', class: 'secondary danger', id: 'macro-delete', onclick: () => deleteMacro(macro.slot) }, t('macros.deleteMacro')))),
    lastWrite && lastWrite.slot === macro.slot ? el('p', { class: lastWrite.ok ? 'verified' : 'error-text', id: 'macro-verify' }, lastWrite.text) : null);
}

// The key that played the macro is freed first, then the macro leaves the keyboards' memory:
// the keyboard never holds a key pointing at nothing, and nothing stays waiting to be written.
function deleteMacro(slot) {
  const name = macroName(activeProfile(), slot);
  const reported = beforeReplacing(state.activeMode);
  selectedSlot = null;
  changeProfile('macros', (profile) => {
    profile.macros = profile.macros.filter((m) => m.slot !== slot);
    profile.keys = profile.keys.filter((k) => !(k.action === 'macro' && k.slot === slot));
  }).then(() => changeProfile('keys', () => {}))
    .then(() => writeMacros(activeProfile()).catch(reportError))
    .then(() => reported(t('macros.deleted', { macro: name })));
}

function listCard(profile) {
  return el('div', { class: 'card macro-list' }, el('h2', {}, t('macros.list')),
    profile.macros.length ? el('ul', { id: 'macro-list' }, profile.macros.map((m) => el('li', {},
      el('button', { type: 'button', class: `list-item${m.slot === selectedSlot ? ' selected' : ''}`, 'aria-current': m.slot === selectedSlot ? 'true' : null,
        dataset: { slot: String(m.slot) }, translate: m.name ? 'no' : null, onclick: () => { selectedSlot = m.slot; render(); } }, macroName(profile, m.slot)))))
      : el('p', { class: 'muted' }, t('macros.empty')),
    el('button', { type: 'button', class: 'secondary', id: 'macro-new', disabled: recording || freeSlot(profile) === null, onclick: newMacro }, t('macros.new')));
}

function render() {
  const profile = activeProfile();
  if (!profile || !view) return;
  if (!profile.macros.some((m) => m.slot === selectedSlot)) selectedSlot = profile.macros[0]?.slot ?? null;
  const macro = selectedMacro();
  const focusedId = document.activeElement && view.contains(document.activeElement) ? document.activeElement.id : null;
  replaceChildren(view, el('div', { class: 'macro-layout' }, listCard(profile), macro ? editorCard(profile, macro) : null));
  if (focusedId) document.getElementById(focusedId)?.focus();
}

let renderQueued = false;
function renderSoon() {
  if (renderQueued) return;
  renderQueued = true;
  requestAnimationFrame(() => { renderQueued = false; render(); });
  setTimeout(() => { if (renderQueued) { renderQueued = false; render(); } }, 100);
}

export function initMacroView() {
  view = document.getElementById('view-macros');
  on('macroItem', (kind, value, code, ext) => {
    const macro = selectedMacro();
    if (!recording || !macro) return;
    if (macro.steps.length >= blocks.MACRO_MAX_STEPS) return;
    macro.steps.push(stepFromItem(String(kind), String(value), String(code), String(ext)));
    renderSoon();
  });
  window.addEventListener('keydown', swallowKeys, true);
  window.addEventListener('keyup', swallowKeys, true);
  listen('document', render);
  listen('mode', () => { lastWrite = null; render(); });
  listen('profile', render);
  listen('devices', refreshDirectory);
  listen('sync', (sync) => { if (sync.state === 'ok') refreshDirectory(); });
  onLanguageChange(render);
  render();
}

