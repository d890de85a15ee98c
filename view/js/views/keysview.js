// The key remap table: a drawn keyboard to pick a key, what the picked key does, and the list of
// changed keys.

import { listen, activeProfile } from '../state.js';
import { t, onLanguageChange } from '../i18n.js';
import { el, card, field, replaceChildren } from '../ui.js';
import { LAYOUT, LAYOUT_WIDTH, LAYOUT_HEIGHT, TARGET_KEYS, keyId, keyName } from '../keymap.js';
import { changeProfile } from '../edit.js';

let selected = null; // key id "code:ext"

const findRemap = (profile, id) => profile.keys.find((k) => keyId(k.code, k.ext) === id);

export function macroName(profile, slot) {
  const macro = profile.macros.find((m) => m.slot === slot);
  return macro ? (macro.name || t('macros.untitled', { n: slot })) : t('macros.untitled', { n: slot });
}

export function remapText(profile, remap) {
  if (remap.action === 'key') return t('keys.sends', { key: keyName(remap.target, remap.targetExt) });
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
  return el('div', { class: 'keyboard-frame', style: `--cols: ${LAYOUT_WIDTH}; --rows: ${LAYOUT_HEIGHT}` }, el('div', {
    class: 'keyboard', id: 'keyboard-layout', role: 'group', 'aria-label': t('nav.keys'),
  }, LAYOUT.map((key) => {
    const id = keyId(key.code, key.ext);
    return el('button', {
      type: 'button', class: `key${changed.has(id) ? ' changed' : ''}${selected === id ? ' selected' : ''}`,
      style: `--x: ${key.x}; --y: ${key.y}; --w: ${key.width}`, dataset: { key: id },
      'aria-pressed': String(selected === id), onclick: () => { selected = id; render(); },
    }, key.label);
  })));
}

function editor(profile) {
  if (!selected) return card(null, el('p', { class: 'muted' }, t('keys.pick')));
  const [code, ext] = selected.split(':').map(Number);
  const remap = findRemap(profile, selected) || { action: 'default' };
  const action = el('select', { id: 'key-action' }, ['default', 'key', 'macro', 'disabled'].map((a) => el('option', {
    value: a, selected: a === remap.action,
  }, t(`keys.action.${a}`))));
  const target = el('select', { id: 'key-target' }, TARGET_KEYS.map((k) => el('option', {
    value: keyId(k.code, k.ext), selected: remap.action === 'key' && keyId(remap.target, remap.targetExt) === keyId(k.code, k.ext),
  }, k.label)));
  const macro = el('select', { id: 'key-macro' }, profile.macros.map((m) => el('option', {
    value: String(m.slot), selected: remap.slot === m.slot,
  }, macroName(profile, m.slot))));
  const commit = () => {
    const chosen = action.value;
    if (chosen === 'key') {
      const [targetCode, targetExt] = target.value.split(':').map(Number);
      setRemap(selected, { action: 'key', target: targetCode, targetExt: targetExt === 1 });
    } else if (chosen === 'macro') {
      if (macro.value) setRemap(selected, { action: 'macro', slot: Number(macro.value) });
    } else setRemap(selected, { action: chosen });
  };
  [action, target, macro].forEach((control) => control.addEventListener('change', commit));
  return card(null, el('h2', {}, t('keys.selected', { key: keyName(code, ext === 1) })),
    field(t('keys.action'), action),
    remap.action === 'key' ? field(t('keys.target'), target) : null,
    remap.action === 'macro' ? field(t('keys.macro'), profile.macros.length ? macro : el('span', { class: 'muted' }, t('macros.empty'))) : null);
}

function remapList(profile) {
  const items = profile.keys.map((k) => el('li', {},
    el('button', { type: 'button', class: 'link', onclick: () => { selected = keyId(k.code, k.ext); render(); } }, keyName(k.code, k.ext)),
    ' ', remapText(profile, k)));
  return card('keys.list', items.length ? el('ul', { class: 'remap-list', id: 'remap-list' }, items) : el('p', { class: 'muted' }, t('keys.listNone')),
    items.length ? el('button', { type: 'button', class: 'secondary', onclick: () => changeProfile('keys', (p) => { p.keys = []; }) }, t('keys.reset')) : null);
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
