// The key remap table: a drawn keyboard to pick a key, what the picked key does, and the list of
// changed keys.

import { state, listen, activeProfile } from '../state.js';
import { t, onLanguageChange } from '../i18n.js';
import { el, card, field, replaceChildren, roving, onChoose } from '../ui.js';
import { LAYOUT, LAYOUT_WIDTH, LAYOUT_HEIGHT, TARGET_KEYS, keyId, keyName } from '../keymap.js';
import { changeProfile } from '../edit.js';
import { beforeReplacing } from '../undo.js';

let selected = null; // key id "code:ext"
// An action chosen for the selected key that needs a target first ("Another key", "Macro"):
// nothing is written until the target is chosen too.
let pending = null; // { id, action }

// Key caps drawn as symbols get a spoken name.
const CAP_NAMES = { '↑': 'key.up', '↓': 'key.down', '←': 'key.left', '→': 'key.right' };
export const capName = (label) => (CAP_NAMES[label] ? t(CAP_NAMES[label]) : label);

function select(id) {
  selected = id;
  pending = null;
  render();
}

// Arrow keys in the key grid: along the row, or to the key above or below nearest in position.
function gridNext(list, from, key) {
  const at = (item) => ({ x: Number(item.dataset.x), y: Number(item.dataset.y), w: Number(item.dataset.w) });
  const here = at(list[from]);
  const row = list.filter((item) => at(item).y === here.y);
  const inRow = row.indexOf(list[from]);
  if (key === 'ArrowLeft') return row[inRow - 1] || null;
  if (key === 'ArrowRight') return row[inRow + 1] || null;
  if (key === 'Home') return row[0];
  if (key === 'End') return row[row.length - 1];
  const dy = { ArrowUp: -1, ArrowDown: 1 }[key];
  if (!dy) return null;
  const centre = here.x + here.w / 2;
  const candidates = list.filter((item) => at(item).y === here.y + dy);
  let best = null;
  candidates.forEach((item) => {
    const distance = Math.abs(at(item).x + at(item).w / 2 - centre);
    if (!best || distance < best.distance) best = { item, distance };
  });
  return best ? best.item : null;
}

const findRemap = (profile, id) => profile.keys.find((k) => keyId(k.code, k.ext) === id);

export function macroName(profile, slot) {
  const macro = profile.macros.find((m) => m.slot === slot);
  return macro ? (macro.name || t('macros.untitled', { n: slot })) : t('macros.untitled', { n: slot });
}

export function remapText(profile, remap) {
  if (remap.action === 'key') return t('keys.sends', { key: capName(keyName(remap.target, remap.targetExt)) });
  if (remap.action === 'macro') return t('keys.plays', { macro: macroName(profile, remap.slot) });
  return t('keys.disabledShort');
}

// Sets what the key `id` does; `remap` without action (or 'default') removes the entry.
export function setRemap(id, remap) {
  const [code, ext] = id.split(':').map(Number);
  return changeProfile('keys', (profile) => {
    profile.keys = profile.keys.filter((k) => keyId(k.code, k.ext) !== id);
    if (remap && remap.action && remap.action !== 'default') profile.keys.push({ code, ext: ext === 1, ...remap });
  });
}

function keyboard(profile) {
  const changed = new Set(profile.keys.map((k) => keyId(k.code, k.ext)));
  const grid = el('div', {
    class: 'keyboard', id: 'keyboard-layout', role: 'group', 'aria-label': t('keys.grid'),
  }, LAYOUT.map((key) => {
    const id = keyId(key.code, key.ext);
    return el('button', {
      type: 'button', class: `key${changed.has(id) ? ' changed' : ''}${selected === id ? ' selected' : ''}`,
      style: `--x: ${key.x}; --y: ${key.y}; --w: ${key.width}`, dataset: { key: id, x: key.x, y: key.y, w: key.width },
      'aria-label': CAP_NAMES[key.label] ? capName(key.label) : null, translate: 'no',
      'aria-pressed': String(selected === id), onclick: () => select(id),
    }, key.label);
  }));
  return el('div', { class: 'keyboard-frame', style: `--cols: ${LAYOUT_WIDTH}; --rows: ${LAYOUT_HEIGHT}` },
    roving(grid, '.key', { next: gridNext }));
}

function editor(profile) {
  if (!selected) return card(null, el('p', { class: 'muted' }, t('keys.pick')));
  const [code, ext] = selected.split(':').map(Number);
  const remap = findRemap(profile, selected) || { action: 'default' };
  const shown = pending && pending.id === selected ? pending.action : remap.action;
  const action = el('select', { id: 'key-action' }, ['default', 'key', 'macro', 'disabled'].map((a) => el('option', {
    value: a, selected: a === shown,
  }, t(`keys.action.${a}`))));
  const target = el('select', { id: 'key-target' },
    remap.action === 'key' ? null : el('option', { value: '', selected: true }, t('keys.targetNone')),
    TARGET_KEYS.map((k) => el('option', {
      value: keyId(k.code, k.ext), selected: remap.action === 'key' && keyId(remap.target, remap.targetExt) === keyId(k.code, k.ext),
    }, capName(k.label))));
  const macro = el('select', { id: 'key-macro' },
    remap.action === 'macro' ? null : el('option', { value: '', selected: true }, t('keys.targetNone')),
    profile.macros.map((m) => el('option', { value: String(m.slot), selected: remap.slot === m.slot, translate: m.name ? 'no' : null }, macroName(profile, m.slot))));
  // Each list writes when the choice is committed, never on every arrow press. An action that
  // needs a target writes nothing, so its target list is shown as soon as it is reached.
  const needsTarget = (chosen) => (chosen === 'key' || chosen === 'macro') && remap.action !== chosen;
  action.addEventListener('change', () => {
    if (!needsTarget(action.value)) return;
    pending = { id: selected, action: action.value };
    render();
  });
  onChoose(action, (chosen) => {
    if (needsTarget(chosen)) return;
    pending = null;
    if (chosen !== remap.action) setRemap(selected, { action: chosen });
    else render();
  });
  onChoose(target, (value) => {
    if (!value) return;
    const [targetCode, targetExt] = value.split(':').map(Number);
    pending = null;
    setRemap(selected, { action: 'key', target: targetCode, targetExt: targetExt === 1 });
  });
  onChoose(macro, (value) => {
    if (!value) return;
    pending = null;
    setRemap(selected, { action: 'macro', slot: Number(value) });
  });
  const waiting = shown !== remap.action ? t('keys.targetHint') : null;
  return card(null, el('h2', {}, t('keys.selected', { key: capName(keyName(code, ext === 1)) })),
    field(t('keys.action'), action),
    shown === 'key' ? field(t('keys.target'), target, waiting) : null,
    shown === 'macro' ? field(t('keys.macro'), profile.macros.length ? macro : el('span', { class: 'muted' }, t('macros.empty')), waiting) : null);
}

function resetKeys() {
  const reported = beforeReplacing(state.activeMode);
  changeProfile('keys', (p) => { p.keys = []; }).then(() => reported(t('keys.resetDone')));
}

function remapList(profile) {
  const items = profile.keys.map((k) => el('li', {},
    el('button', { type: 'button', class: 'link', translate: 'no', onclick: () => select(keyId(k.code, k.ext)) }, capName(keyName(k.code, k.ext))),
    ' ', remapText(profile, k)));
  return card('keys.list', items.length ? el('ul', { class: 'remap-list', id: 'remap-list' }, items) : el('p', { class: 'muted' }, t('keys.listNone')),
    items.length ? el('button', { type: 'button', class: 'secondary', id: 'keys-reset', onclick: resetKeys }, t('keys.reset')) : null);
}

let view = null;

function render() {
  const profile = activeProfile();
  if (!profile || !view) return;
  const focusedKey = document.activeElement && document.activeElement.dataset ? document.activeElement.dataset.key : null;
  const focusedId = document.activeElement && view.contains(document.activeElement) ? document.activeElement.id : null;
  replaceChildren(view, el('div', { class: 'card keyboard-card' }, keyboard(profile)),
    el('div', { class: 'columns' }, editor(profile), remapList(profile)));
  if (focusedKey) view.querySelector(`[data-key="${focusedKey}"]`)?.focus();
  else if (focusedId) document.getElementById(focusedId)?.focus();
}

export function initKeysView() {
  view = document.getElementById('view-keys');
  listen('document', render);
  listen('mode', render);
  listen('profile', render);
  onLanguageChange(render);
  render();
}
