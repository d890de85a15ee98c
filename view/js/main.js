// Starts the page: texts, window chrome and the start view first; then the keyboard list, the
// client settings and the profile document are asked for at once, the list shown as soon as it
// comes; the hidden views are built after that (a keyboard found at start gets the active
// profile once the document and the modes are known).

import { setErrorReporter, available } from './bridge.js';
import { applyTexts, t } from './i18n.js';
import { state, emit, listen } from './state.js';
import { toast, el } from './ui.js';
import { loadDocument } from './profiles.js';
import { initSaving } from './saving.js';
import { initSaveView } from './views/saveview.js';
import { initModes, chooseMode } from './modes.js';
import { initDevices, onKeyboardReport, REPORT } from './devices.js';
import { changeProfile } from './edit.js';
import { EFFECTS } from './blocks.js';
import { initTitlebar, initSidebar } from './chrome.js';
import { loadDesktopSupport } from './desktop.js';
import { initKeyboardView } from './views/keyboardview.js';
import { initLightingViews } from './views/lightingview.js';
import { initKeysView } from './views/keysview.js';
import { initMacroView } from './views/macroview.js';
import { initModesView } from './views/modesview.js';
import { initSettingsView, loadConf } from './views/settingsview.js';
import { initExternalChanges, commandLineReady } from './external.js';
import {
  initHistoryView, showRecoveryNotice, showDocumentError, clearDocumentError, offerUnsavedChanges,
} from './views/historyview.js';
import { isQuickView, startQuickView, followQuickView } from './quick.js';

// Without a tray icon a hidden window could only be found by starting the program again, so
// closing minimises it: the notice says so and stays until dismissed.
function showNoTrayNotice() {
  const node = el('div', { class: 'card notice warning', id: 'desktop-no-tray', role: 'status' },
    el('p', { class: 'notice-text' }, t('desktop.noTray')),
    el('div', { class: 'actions' },
      el('button', { type: 'button', class: 'secondary', onclick: () => node.remove() }, t('common.dismiss'))));
  document.getElementById('content').prepend(node);
}

function showBridgeError(error) {
  if (error.kind === 'timeout') toast(t('error.timeout', { command: error.command }), 'error');
  else if (error.kind === 'failure') toast(t('error.failure', { command: error.command, text: error.text }), 'error');
  else if (error.kind === 'unavailable') document.documentElement.dataset.bridge = 'unavailable';
  else toast(t('error.general', { text: error.message || String(error) }), 'error');
}

// What the keyboard changed by itself becomes part of the active profile.
function adoptKeyboardReport({ type, value }) {
  if (type === REPORT.MODE_KEY && state.doc.modes.some((m) => m.index === String(value))) chooseMode(String(value)).catch(() => {});
  else if (type === REPORT.BRIGHTNESS && value <= 100) changeProfile('lighting', (p) => { p.lighting.brightness = value; });
  else if (type === REPORT.WIN_LOCK) changeProfile('performance', (p) => { p.performance.winLock = value === 1; });
  else if (type === REPORT.EFFECT && EFFECTS[value]) changeProfile('lighting', (p) => { p.lighting.effect = EFFECTS[value]; });
}

// Settled once the document is read (true): keyboards in the list get the profile from then on.
let documentKnown;
const documentReady = new Promise((resolve) => { documentKnown = resolve; });
let listShown = null; // resolves when the keyboard list is first shown
let devices = null; // the first device list read, profile written

// The views the start view hides, built once the keyboard list is shown.
function initHiddenViews() {
  initLightingViews();
  initKeysView();
  initMacroView();
  initModesView();
  initHistoryView();
}

async function start() {
  performance.mark('modules-loaded');
  setErrorReporter(showBridgeError);
  initSaving();
  initSaveView();
  applyTexts();
  initTitlebar();
  initSidebar();
  if (isQuickView() && available()) return startQuickView();
  initKeyboardView();
  if (!available()) {
    initSettingsView();
    toast(t('error.unavailable'), 'error');
    return;
  }
  // Without a tray the close button minimises: say so once, where the user looks.
  loadDesktopSupport().then((support) => {
    if (!support.closesToTray) showNoTrayNotice();
    emit('desktop', support);
  });
  // A tray that comes up later takes the window again: the notice goes when the user returns.
  window.addEventListener('focus', () => {
    if (!document.getElementById('desktop-no-tray')) return;
    loadDesktopSupport().then((support) => {
      if (!support.closesToTray) return;
      document.getElementById('desktop-no-tray')?.remove();
      emit('desktop', support);
    });
  });
  listShown = new Promise((resolve) => listen('devices', resolve));
  onKeyboardReport((report) => { if (state.doc) adoptKeyboardReport(report); });
  initExternalChanges();
  devices = initDevices(documentReady).catch(() => {});
  const conf = loadConf();
  const documentStarted = startWithDocument();
  await Promise.race([listShown, devices]);
  initSettingsView();
  await documentStarted;
  await conf;
}

// The document; when it cannot be read nothing else starts (the list is shown, no profile is
// written), and Retry tries again.
async function startWithDocument() {
  try {
    state.doc = await loadDocument();
    performance.mark('document-loaded');
  } catch (error) {
    showDocumentError(error, startWithDocument);
    document.documentElement.dataset.document = 'error';
    return;
  }
  clearDocumentError();
  document.documentElement.dataset.document = state.doc.recovery ? state.doc.recovery.kind : 'loaded';
  initModes();
  emit('document');
  documentKnown(true);
  commandLineReady();
  followQuickView();
  await Promise.race([listShown, devices]);
  initHiddenViews();
  performance.mark('views-built');
  showRecoveryNotice(state.doc.recovery);
  await devices;
  document.documentElement.dataset.ready = 'true';
  offerUnsavedChanges().catch(() => {});
}

window.addEventListener('error', (event) => toast(t('error.general', { text: event.message }), 'error'));
window.addEventListener('unhandledrejection', (event) => {
  const reason = event.reason;
  if (reason && reason.kind) return; // bridge errors are shown where they happen
  toast(t('error.general', { text: reason && reason.message ? reason.message : String(reason) }), 'error');
});
start();
