// The frameless window's title bar (drag, maximise/restore, minimise, close) and the sidebar
// (sections, mode switch, keyboard write state).

import { send, rawRequest, request } from './bridge.js';
import { state, listen, modeOf } from './state.js';
import { t, onLanguageChange } from './i18n.js';
import { el, replaceChildren, reportError, roving } from './ui.js';
import { chooseMode } from './modes.js';
import { modeLabel, programName } from './views/modetext.js';

let maximised = false;

function setMaximised(value) {
  maximised = value;
  send(JSON.stringify({ funcname: value ? 'maxsizeWindow' : 'restoreWindow' }));
  const button = document.getElementById('btn-maximise');
  button.dataset.i18nTitle = value ? 'window.restore' : 'window.maximise';
  button.title = t(button.dataset.i18nTitle);
  button.setAttribute('aria-label', button.title);
  document.documentElement.classList.toggle('maximised', value);
}

// A press on the title bar first asks the window manager (or the Wayland compositor, where the
// page cannot place the window itself) to move the window; where none takes the move, the page
// follows the pointer with "moveWindow". Pointer travel while the answer is on its way is kept
// and sent once the page knows it has to move the window itself.
function initDrag(bar) {
  let drag = null;
  const moveBy = (dx, dy) => send(`moveWindow:${dx},${dy},${window.outerWidth},${window.outerHeight}`);
  bar.addEventListener('mousedown', (event) => {
    if (event.button !== 0 || event.target.closest('button') || maximised) return;
    const current = { last: { x: event.screenX, y: event.screenY }, pending: true, held: { x: 0, y: 0 } };
    drag = current;
    rawRequest('startWindowMove', 'startWindowMove', { report: false })
      .then((answer) => answer === 'true', () => false)
      .then((systemMove) => {
        if (drag !== current) return;
        current.pending = false;
        if (systemMove) drag = null;
        else if (current.held.x || current.held.y) moveBy(current.held.x, current.held.y);
      });
  });
  window.addEventListener('mouseup', () => { drag = null; });
  window.addEventListener('mousemove', (event) => {
    if (!drag) return;
    const dx = event.screenX - drag.last.x;
    const dy = event.screenY - drag.last.y;
    if (!dx && !dy) return;
    drag.last = { x: event.screenX, y: event.screenY };
    if (drag.pending) {
      drag.held.x += dx;
      drag.held.y += dy;
      return;
    }
    moveBy(dx, dy);
  });
  bar.addEventListener('dblclick', (event) => {
    if (!event.target.closest('button')) setMaximised(!maximised);
  });
}

export function initTitlebar() {
  initDrag(document.getElementById('titlebar'));
  document.getElementById('btn-maximise').addEventListener('click', () => setMaximised(!maximised));
  document.getElementById('btn-minimise').addEventListener('click', () => {
    rawRequest('{"funcname":"minisizeWindow"}', 'minisizeWindow').catch(() => {});
  });
  document.getElementById('btn-close').addEventListener('click', () => { request('closeApp').catch(() => {}); });
  const pill = document.getElementById('mode-pill');
  const renderPill = () => {
    const mode = modeLabel(modeOf(state.activeMode));
    pill.textContent = state.reason ? t('mode.pill.bound', { mode, program: programName(state.reason.path) }) : t('mode.pill.user', { mode });
    pill.classList.toggle('bound', !!state.reason);
    pill.title = pill.textContent;
  };
  listen('mode', renderPill);
  listen('document', renderPill);
  onLanguageChange(renderPill);
}

export function showView(name) {
  document.querySelectorAll('.view').forEach((view) => { view.hidden = view.id !== `view-${name}`; });
  document.querySelectorAll('#nav button').forEach((button) => {
    if (button.dataset.view === name) button.setAttribute('aria-current', 'page');
    else button.removeAttribute('aria-current');
  });
  document.documentElement.dataset.view = name;
  document.getElementById('view-title').textContent = t(`nav.${name}`);
}

function initNav() {
  const buttons = [...document.querySelectorAll('#nav button')];
  buttons.forEach((button, i) => {
    button.addEventListener('click', () => showView(button.dataset.view));
    button.addEventListener('keydown', (event) => {
      const step = { ArrowDown: 1, ArrowUp: -1 }[event.key];
      if (!step) return;
      event.preventDefault();
      const next = buttons[(i + step + buttons.length) % buttons.length];
      next.focus();
      showView(next.dataset.view);
    });
  });
  showView('keyboard');
  onLanguageChange(() => showView(document.documentElement.dataset.view));
}

function renderModeSwitch() {
  const group = document.getElementById('mode-switch');
  if (!state.doc) return;
  const focused = document.activeElement && group.contains(document.activeElement) ? document.activeElement.dataset.mode : null;
  replaceChildren(group, state.doc.modes.map((mode) => el('button', {
    type: 'button', role: 'radio', class: `mode-button${mode.index === state.activeMode ? ' active' : ''}${mode.index === state.userMode ? ' users' : ''}`,
    'aria-checked': String(mode.index === state.activeMode), dataset: { mode: mode.index }, title: modeLabel(mode), 'aria-label': modeLabel(mode),
    onclick: () => chooseMode(mode.index).catch(reportError),
  }, t('mode.short', { n: mode.index }))));
  roving(group, '[role="radio"]', { choose: true });
  if (focused) group.querySelector(`[data-mode="${focused}"]`)?.focus();
}

function renderSync() {
  const node = document.getElementById('sync-state');
  const syncState = state.devices.length ? state.sync.state : 'idle';
  node.dataset.state = syncState;
  node.textContent = t(state.devices.length && state.sync.text ? state.sync.text : 'sync.idle');
}

export function initSidebar() {
  initNav();
  listen('document', renderModeSwitch);
  listen('mode', renderModeSwitch);
  listen('sync', renderSync);
  listen('devices', renderSync);
  onLanguageChange(() => { renderModeSwitch(); renderSync(); });
  renderSync();
}
