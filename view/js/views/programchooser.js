// "Choose a running program": the user's running programs, as the program lists them, shown
// under a mode's binding field; picking one binds it. Games started through a launcher, a
// script interpreter, Wine or Flatpak are listed by the file a binding to them holds.

import { request } from '../bridge.js';
import { t } from '../i18n.js';
import { el } from '../ui.js';

export async function listRunningPrograms() {
  const programs = JSON.parse(await request('listRunningPrograms'));
  return Array.isArray(programs) ? programs : [];
}

// The chooser's element for `mode`: the list, or a line saying none was found.
export function programChooser(mode, programs, { onPick, onClose }) {
  const items = programs.map((program, i) => el('li', {},
    el('button', { type: 'button', class: 'list-item', id: `mode-${mode.index}-program-${i}`, title: program.path, dataset: { binding: program.binding }, onclick: () => onPick(program.binding) },
      el('strong', {}, program.name), el('div', { class: 'hint' }, program.binding))));
  return el('div', { class: 'program-chooser', id: `mode-${mode.index}-programs` },
    el('div', { class: 'inline' }, el('span', {}, t('modes.chooseTitle')),
      el('button', { type: 'button', class: 'secondary', id: `mode-${mode.index}-programs-close`, onclick: onClose }, t('common.cancel'))),
    items.length ? el('ul', { class: 'program-list' }, items) : el('div', { class: 'hint' }, t('modes.chooseNone')));
}
