// Modes and their profiles: which mode is the user's, which is active and why, the program bound
// to each mode, and export and import of a mode's profile as a .pfd file.

import { request } from '../bridge.js';
import { state, emit, listen } from '../state.js';
import { t, onLanguageChange } from '../i18n.js';
import { el, replaceChildren, toast, reportError } from '../ui.js';
import { chooseMode, bindProgram } from '../modes.js';
import { exportProfile, importProfile, loadDocument } from '../profiles.js';
import { applyProfile } from '../keyboard.js';
import { modeLabel, modeReason } from './modetext.js';
import { askForFile } from './filedialog.js';
import { beforeReplacing } from '../undo.js';
import { historyCard } from './historyview.js';
import { listRunningPrograms, programChooser } from './programchooser.js';

let view = null;
// The mode whose "Choose a running program" list is open, with the programs it lists.
let choosing = null;
// A typed binding that names no program, waiting for the user: { index, path, kind }.
let doubtful = null;

const isBareName = (path) => !!path && !path.includes('/') && !path.includes('\\');

async function bind(mode, path) {
  if (path === mode.bindingProcess) return;
  doubtful = null;
  try {
    await bindProgram(mode.index, path);
    const bound = isBareName(path) ? t('modes.boundByName', { mode: modeLabel(mode), name: path }) : t('modes.bound', { mode: modeLabel(mode), path });
    toast(path ? bound : t('modes.unbound', { mode: modeLabel(mode) }));
  } catch (error) {
    reportError(error);
  }
}

// A message with the user's path in it: the path is the user's own text, in no language.
function withPath(message, path) {
  const [before, after = ''] = message.split('\u0000');
  return el('span', {}, before, el('code', { translate: 'no' }, path), after);
}

// A typed path is checked first: one that does not exist or is no program is bound only when
// the user says so (a game not installed yet may be bound knowingly).
async function bindTyped(mode, path) {
  if (path === mode.bindingProcess || (doubtful && doubtful.index === mode.index && doubtful.path === path)) return;
  let kind = 'program';
  if (path) kind = await request('checkProgramPath', { path }, { report: false }).catch(() => 'program');
  if (kind === 'missing' || kind === 'notProgram') {
    doubtful = { index: mode.index, path, kind };
    render();
    document.getElementById(`mode-${mode.index}-bind-anyway`)?.focus();
    return;
  }
  await bind(mode, path);
}

async function browse(mode) {
  const path = await askForFile('openFileDialogExe');
  if (path) await bind(mode, path);
}

async function chooseRunning(mode) {
  choosing = { index: mode.index, programs: await listRunningPrograms() };
  render();
}

function closeChooser() {
  choosing = null;
  render();
}

async function exportMode(mode) {
  // The suggested name says what the file holds: "ZQA300 Mode 1.pfd".
  let path = await askForFile('saveFileDialog', { fileName: `ZQA300 ${modeLabel(mode)}.pfd` });
  if (!path) return;
  if (!/\.pfd$/i.test(path)) path += '.pfd';
  await exportProfile(mode.index, path);
  toast(t('modes.exported', { mode: modeLabel(mode), path }));
}

async function importMode(mode) {
  const path = await askForFile('openFileDialog');
  if (path) await importInto(mode, path);
}

// Reads an exported profile file into the mode's profile, with Undo in its message; false when
// the file is no exported profile (nothing is imported then).
export async function importInto(mode, path) {
  const reported = beforeReplacing(mode.index);
  try {
    await importProfile(mode.index, path);
  } catch (error) {
    toast(t('modes.importRefused'), 'error');
    return false;
  }
  state.doc = await loadDocument();
  emit('document');
  if (mode.index === state.activeMode) await applyProfile(state.doc.profiles.find((p) => p.mode === mode.index));
  reported(t('modes.imported', { mode: modeLabel(mode) }));
  return true;
}

function modeCard(mode) {
  const isActive = mode.index === state.activeMode;
  const isUsers = mode.index === state.userMode;
  const waiting = doubtful && doubtful.index === mode.index ? doubtful : null;
  const path = el('input', {
    type: 'text', id: `mode-${mode.index}-path`, class: 'path', value: waiting ? waiting.path : mode.bindingProcess,
    placeholder: t('modes.pathPlaceholder'), spellcheck: 'false', translate: 'no', 'aria-describedby': `mode-${mode.index}-hint`,
  });
  // A typed path is bound when the field is left or Enter is pressed; until then the field
  // says that it is not saved.
  const unsaved = el('div', { class: 'warning unsaved', id: `mode-${mode.index}-unsaved`, hidden: true }, t('modes.pathUnsaved'));
  path.addEventListener('input', () => { unsaved.hidden = path.value.trim() === mode.bindingProcess; });
  path.addEventListener('change', () => bindTyped(mode, path.value.trim()));
  path.addEventListener('keydown', (event) => { if (event.key === 'Enter') bindTyped(mode, path.value.trim()); });
  const warning = waiting ? el('div', { class: 'warning', id: `mode-${mode.index}-path-warning`, role: 'alert' },
    withPath(t(waiting.kind === 'missing' ? 'modes.pathMissing' : 'modes.pathNotProgram', { path: '\u0000' }), waiting.path), ' ',
    el('button', { type: 'button', class: 'secondary', id: `mode-${mode.index}-bind-anyway`, onclick: () => bind(mode, waiting.path) }, t('modes.bindAnyway')),
    el('button', { type: 'button', class: 'secondary', id: `mode-${mode.index}-bind-cancel`, onclick: () => { doubtful = null; render(); } }, t('modes.bindCancel'))) : null;
  const guard = (action) => () => action().catch(reportError);
  return el('article', { class: `card mode${isActive ? ' active' : ''}`, dataset: { mode: mode.index } },
    el('header', { class: 'mode-header' }, el('h2', {}, modeLabel(mode)),
      isActive ? el('span', { class: 'badge active' }, t('modes.active')) : null,
      // A mode a running program made active is in use already: nothing to choose there.
      isUsers ? el('span', { class: 'badge' }, t('modes.default'))
        : isActive && state.reason ? null : el('button', { type: 'button', class: 'secondary', id: `mode-${mode.index}-use`, onclick: () => chooseMode(mode.index).catch(reportError) }, t('modes.makeDefault'))),
    el('div', { class: 'field' }, el('label', { for: path.id }, t('modes.binding')),
      el('div', { class: 'inline' }, path,
        el('button', { type: 'button', class: 'secondary', id: `mode-${mode.index}-bind`, onclick: () => bindTyped(mode, path.value.trim()) }, t('modes.bind')),
        el('button', { type: 'button', class: 'secondary', id: `mode-${mode.index}-browse`, onclick: guard(() => browse(mode)) }, t('modes.browse')),
        el('button', { type: 'button', class: 'secondary', id: `mode-${mode.index}-choose`, onclick: guard(() => chooseRunning(mode)) }, t('modes.choose')),
        mode.bindingProcess ? el('button', { type: 'button', class: 'secondary danger', id: `mode-${mode.index}-unbind`, onclick: () => bind(mode, '') }, t('modes.unbind')) : null),
      choosing && choosing.index === mode.index ? programChooser(mode, choosing.programs, {
        onPick: (binding) => { choosing = null; bind(mode, binding); render(); }, onClose: closeChooser,
      }) : null,
      unsaved, warning, el('div', { class: 'hint', id: `mode-${mode.index}-hint` },
        isBareName(mode.bindingProcess) ? t('modes.byNameHint', { name: mode.bindingProcess }) : t('modes.bindingHint'))),
    el('div', { class: 'actions' },
      el('button', { type: 'button', class: 'secondary', id: `mode-${mode.index}-export`, onclick: guard(() => exportMode(mode)) }, t('modes.export')),
      el('button', { type: 'button', class: 'secondary', id: `mode-${mode.index}-import`, onclick: guard(() => importMode(mode)) }, t('modes.import'))));
}

function render() {
  if (!view || !state.doc) return;
  const focusedId = document.activeElement && view.contains(document.activeElement) ? document.activeElement.id : null;
  replaceChildren(view, el('div', { class: 'card mode-card' }, el('div', { class: 'mode-reason', id: 'modes-reason' }, modeReason())),
    state.doc.modes.map(modeCard), historyCard());
  if (focusedId) document.getElementById(focusedId)?.focus();
}

export function initModesView() {
  view = document.getElementById('view-modes');
  listen('document', render);
  listen('mode', render);
  onLanguageChange(render);
  render();
}

