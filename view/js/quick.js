// The quick view: the same page in the small pop-up window the quick-settings shortcut opens
// (its URL ends in "#quick"). It shows the keyboard, the mode switch, the lighting of the active
// profile and the write state; changes land on the keyboard and in the document as in the main
// window. The main window's page is told through local storage and reads the document again.

import { request } from './bridge.js';
import { state, emit, listen } from './state.js';
import { t, onLanguageChange } from './i18n.js';
import { el, debounce } from './ui.js';
import { loadDocument } from './profiles.js';
import { initModes } from './modes.js';
import { initDevices } from './devices.js';
import { showView } from './chrome.js';
import { initLightingViews } from './views/lightingview.js';
import { loadConf } from './views/settingsview.js';

const CHANGED_KEY = 'zqa300.quickViewChanged';

export function isQuickView() {
  return window.location.hash === '#quick';
}

function renderKeyboard(node) {
  const names = state.devices.map((device) => device.productName || device.DeviceID).filter(Boolean);
  node.dataset.state = names.length ? 'connected' : 'none';
  node.textContent = names.length ? t('quick.keyboard', { name: names.join(', ') })
    : t(state.devicesLoaded ? 'quick.noKeyboard' : 'quick.looking');
}

// The title bar's close button closes the pop-up, not the program.
function replaceCloseButton() {
  const old = document.getElementById('btn-close');
  const button = old.cloneNode(true);
  button.dataset.i18nTitle = 'quick.close';
  button.title = t('quick.close');
  button.setAttribute('aria-label', button.title);
  old.replaceWith(button);
  button.addEventListener('click', () => { request('closeQuickView', {}, { report: false }).catch(() => {}); });
  document.addEventListener('keydown', (event) => { if (event.key === 'Escape') button.click(); });
}

export async function startQuickView() {
  document.documentElement.classList.add('quick');
  replaceCloseButton();
  const subtitle = document.querySelector('.subtitle');
  subtitle.dataset.i18n = 'quick.title';
  subtitle.textContent = t('quick.title');
  const keyboard = el('p', { class: 'quick-keyboard', id: 'quick-keyboard', role: 'status' });
  document.getElementById('mode-switch').before(keyboard);
  const render = () => renderKeyboard(keyboard);
  listen('devices', render);
  onLanguageChange(render);
  render();
  const conf = loadConf();
  state.doc = await loadDocument();
  initModes();
  emit('document');
  // The main window wrote the profile to the keyboards already: the list is only shown here.
  await initDevices(Promise.resolve(false)).catch(() => {});
  initLightingViews();
  showView('lighting');
  // Every change made here is announced to the main window's page, once it is in the document:
  // an edit is saved a moment after it is made (profiles.js waits 300 ms for more edits).
  const announce = debounce(() => { window.localStorage.setItem(CHANGED_KEY, String(Date.now())); }, 1000);
  listen('profile', announce);
  listen('mode', announce);
  await conf;
  document.documentElement.dataset.ready = 'true';
}

// In the main window: what the quick view changed is read from the document again; a mode a
// running program chose stays active.
async function readChanges() {
  const doc = await loadDocument();
  state.doc = doc;
  const chosen = doc.modes.find((mode) => mode.isDefault) || doc.modes[0];
  state.userMode = chosen.index;
  if (!state.reason) state.activeMode = chosen.index;
  emit('document');
  emit('mode');
}

let following = false;

export function followQuickView() {
  if (following) return;
  following = true;
  window.addEventListener('storage', (event) => {
    if (event.key === CHANGED_KEY) readChanges().catch(() => {});
  });
}
