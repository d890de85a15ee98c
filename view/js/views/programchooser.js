// "Choose a running program": the user's running programs, as the program lists them, shown
// under a mode's binding field; picking one binds it. Games started through a launcher, a
// script interpreter, Wine or Flatpak are listed by the file a binding to them holds.
// The chooser is one Tab stop: a search field narrows the list, the arrow keys move through
// it, Enter picks, Escape closes.

import { request } from '../bridge.js';
import { t } from '../i18n.js';
import { el } from '../ui.js';

export async function listRunningPrograms() {
  const programs = JSON.parse(await request('listRunningPrograms'));
  return Array.isArray(programs) ? programs : [];
}

const matches = (program, text) => !text || `${program.name}\n${program.binding}`.toLowerCase().includes(text.toLowerCase());

// The chooser's element for `mode`: a search field and the list, or a line saying none was found.
export function programChooser(mode, programs, { onPick, onClose }) {
  const prefix = `mode-${mode.index}-program`;
  const list = el('ul', { class: 'program-list', id: `${prefix}-list`, role: 'listbox', 'aria-label': t('modes.chooseTitle') });
  const search = el('input', {
    type: 'search', id: `${prefix}-search`, class: 'program-search', placeholder: t('modes.chooseSearch'),
    'aria-label': t('modes.chooseSearch'), 'aria-controls': list.id, autocomplete: 'off', spellcheck: 'false',
  });
  const none = el('div', { class: 'hint', id: `${prefix}-none` });
  let shown = [];
  let current = 0;
  const mark = () => {
    [...list.children].forEach((item, i) => {
      item.setAttribute('aria-selected', String(i === current));
      item.classList.toggle('current', i === current);
    });
    const item = list.children[current];
    if (item) {
      search.setAttribute('aria-activedescendant', item.id);
      item.scrollIntoView({ block: 'nearest' });
    } else search.removeAttribute('aria-activedescendant');
  };
  const fill = () => {
    shown = programs.filter((program) => matches(program, search.value.trim()));
    current = 0;
    list.replaceChildren(...shown.map((program, i) => el('li', {
      // Program names and paths are the user's own, in no language of the page.
      id: `${prefix}-${i}`, role: 'option', class: 'list-item', dataset: { binding: program.binding }, translate: 'no',
      onclick: () => onPick(program.binding),
    }, el('strong', {}, program.name), el('div', { class: 'hint' }, program.binding))));
    none.textContent = shown.length ? '' : t(programs.length ? 'modes.chooseNoMatch' : 'modes.chooseNone');
    mark();
  };
  search.addEventListener('input', fill);
  search.addEventListener('keydown', (event) => {
    const step = { ArrowDown: 1, ArrowUp: -1, PageDown: 5, PageUp: -5 }[event.key];
    if (step && shown.length) {
      event.preventDefault();
      current = Math.max(0, Math.min(shown.length - 1, current + step));
      mark();
    } else if (event.key === 'Enter' && shown[current]) {
      event.preventDefault();
      onPick(shown[current].binding);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      onClose();
    }
  });
  fill();
  const chooser = el('div', { class: 'program-chooser', id: `mode-${mode.index}-programs` },
    el('div', { class: 'inline' }, el('span', {}, t('modes.chooseTitle')),
      el('button', { type: 'button', class: 'secondary', id: `mode-${mode.index}-programs-close`, tabindex: '-1', onclick: onClose }, t('modes.chooseClose'))),
    search, list, none);
  // Opened, it takes the focus: the user types to narrow or presses the arrows at once.
  requestAnimationFrame(() => { if (search.isConnected) search.focus(); });
  return chooser;
}
