// Program settings: the two global shortcuts, language, close behaviour, start at logon, the
// system mouse settings, the update check and the about box. The client settings come from
// getConf and are changed one by one with setConf.

import { request } from '../bridge.js';
import { write, SETTINGS_FILE } from '../saving.js';
import { state, emit, listen } from '../state.js';
import { t, onLanguageChange, setLanguage, languageFor, languageName, htmlLang, LANGUAGES } from '../i18n.js';
import { el, card, field, replaceChildren, toast, reportError, onChoose } from '../ui.js';
import { desktop, TOGGLE_COMMAND } from '../desktop.js';
import { externalControlCard } from './externalcontrolcard.js';
import { mouseCard, loadMouseSettings } from './mousesettings.js';

// Only the quick-settings shortcut is offered: the test tool's key is kept registered from the
// configuration file, but pressing it does nothing, so it is not a setting a user can use.
const SHORTCUTS = ['showConf'];
const REGISTERED = '\u0001';
let view = null;
let capturing = null; // the shortcut key being captured

// "Ctrl+Alt+M,\u0001" -> { keys: 'Ctrl+Alt+M', registered: true }
export function parseShortcut(value) {
  const text = String(value ?? '');
  const comma = text.lastIndexOf(',');
  if (comma < 0 || comma !== text.length - 2) return { keys: text, registered: null };
  return { keys: text.slice(0, comma), registered: text.slice(comma + 1) === REGISTERED };
}

const KEY_NAMES = {
  Space: 'Space', Enter: 'Return', Tab: 'Tab', Backspace: 'Backspace', Insert: 'Ins', Delete: 'Del', Home: 'Home',
  End: 'End', PageUp: 'PgUp', PageDown: 'PgDown', ArrowLeft: 'Left', ArrowRight: 'Right', ArrowUp: 'Up', ArrowDown: 'Down',
  Minus: '-', Equal: '=', BracketLeft: '[', BracketRight: ']', Semicolon: ';', Quote: "'", Backquote: '`',
  Backslash: '\\', Comma: ',', Period: '.', Slash: '/', Pause: 'Pause', PrintScreen: 'Print', ScrollLock: 'ScrollLock',
};

// A key press as Qt's native key sequence text ("Ctrl+Alt+M"); null for a lone modifier.
export function shortcutText(event) {
  const code = event.code || '';
  let key = KEY_NAMES[code] || null;
  if (/^Key[A-Z]$/.test(code)) key = code.slice(3);
  else if (/^Digit[0-9]$/.test(code)) key = code.slice(5);
  else if (/^F([1-9]|1[0-9]|2[0-4])$/.test(code)) key = code;
  else if (/^Numpad[0-9]$/.test(code)) key = code.slice(6);
  if (!key) return null;
  const mods = [event.ctrlKey && 'Ctrl', event.altKey && 'Alt', event.shiftKey && 'Shift', event.metaKey && 'Meta'].filter(Boolean);
  if (!mods.length && !/^F\d+$/.test(key)) return null;
  return [...mods, key].join('+');
}

// A failure is shown once, by the save message that names why (saveview.js).
async function setConf(confKey, confValue) {
  const answer = await write('setConf', { confKey, confValue }, SETTINGS_FILE);
  if (state.conf) state.conf[confKey] = confValue;
  return answer;
}

async function setShortcut(name, keys) {
  const answer = await setConf(name, keys);
  const registered = answer === REGISTERED;
  if (state.conf) state.conf[name] = `${keys},${answer}`;
  if (registered) toast(t('settings.registered', { keys }));
  render();
}

function shortcutField(name) {
  const { keys, registered } = parseShortcut(state.conf[name]);
  const isCapturing = capturing === name;
  const input = el('input', {
    type: 'text', readonly: true, id: `shortcut-${name}`, class: `shortcut${isCapturing ? ' capturing' : ''}`,
    value: isCapturing ? '' : keys, placeholder: isCapturing ? t('settings.capturing') : t('settings.capture'),
  });
  input.addEventListener('focus', () => { capturing = name; input.placeholder = t('settings.capturing'); input.value = ''; input.classList.add('capturing'); });
  input.addEventListener('blur', () => { if (capturing === name) { capturing = null; render(); } });
  input.addEventListener('keydown', (event) => {
    if (event.key === 'Tab') return;
    event.preventDefault();
    if (event.key === 'Escape') { capturing = null; input.blur(); return; }
    const text = shortcutText(event);
    if (!text) return;
    capturing = null;
    setShortcut(name, text).catch(reportError);
  });
  const warning = registered === false && desktop.shortcuts !== 'nowhere'
    ? el('div', { class: 'warning', role: 'alert', id: `shortcut-${name}-warning` }, t('settings.notRegistered')) : null;
  return el('div', { class: 'shortcut-field' }, field(t(`settings.${name}`), input), warning);
}

// Where the desktop limits global shortcuts, what works and what to do instead.
function shortcutReachNote() {
  if (desktop.shortcuts === 'xwindows') {
    return el('p', { class: 'hint', id: 'shortcut-reach' }, t('desktop.shortcutsXWindows'));
  }
  if (desktop.shortcuts === 'nowhere') {
    return el('p', { class: 'warning', role: 'status', id: 'shortcut-reach' },
      t('desktop.shortcutsNowhere', { command: TOGGLE_COMMAND }));
  }
  return null;
}

function confCards() {
  const c = state.conf;
  // Each language by its own name, as the person who reads it looks for it.
  const language = el('select', { id: 'setting-language' }, LANGUAGES.map(({ code, name }) => el('option', {
    value: code, selected: languageFor(c.language) === code, lang: htmlLang(code), translate: 'no',
  }, name)));
  // Both lists write when the choice is committed (Enter, a pick, leaving the list), never on
  // each arrow press: every write of the settings file keeps a copy and tells the tray.
  onChoose(language, (code) => setConf('language', code).then(() => showLanguage(code)).catch(reportError));
  const closeFunc = el('select', { id: 'setting-close' },
    el('option', { value: 'hide', selected: c.closeFunc !== 'closeapp' }, t(desktop.closesToTray ? 'settings.close.hide' : 'desktop.closeMinimises')),
    el('option', { value: 'closeapp', selected: c.closeFunc === 'closeapp' }, t('settings.close.quit')));
  onChoose(closeFunc, (value) => setConf('closeFunc', value).catch(reportError));
  const autoStart = el('input', { type: 'checkbox', role: 'switch', id: 'setting-autostart', checked: c.autoStart === 'true' });
  autoStart.addEventListener('change', () => setConf('autoStart', autoStart.checked ? 'true' : 'false').catch(reportError));
  return [
    card('settings.shortcuts', shortcutReachNote(), SHORTCUTS.map(shortcutField)),
    card(null, field(t('settings.language'), language), field(t('settings.closeFunc'), closeFunc),
      el('label', { class: 'toggle', for: 'setting-autostart' }, autoStart, el('span', { class: 'switch', 'aria-hidden': 'true' }),
        el('span', { class: 'toggle-text' }, el('strong', {}, t('settings.autoStart')), el('span', { class: 'hint' }, t('settings.autoStartHint'))))),
  ];
}

function aboutCard() {
  const check = el('button', { type: 'button', class: 'secondary', id: 'check-update' }, t('settings.checkUpdate'));
  check.addEventListener('click', () => {
    toast(t('settings.checking'));
    request('checkUpdate').catch(() => {});
  });
  return card('settings.about', el('div', { class: 'about' },
    el('div', { class: 'brand-mark large', 'aria-hidden': 'true' }),
    el('div', {}, el('strong', {}, t('settings.product')),
      el('div', { class: 'muted', id: 'about-version' }, state.conf ? t('settings.version', { version: state.conf.version || '—' }) : '—'))),
  el('div', { class: 'actions' }, check));
}

function unavailableCard() {
  return card('settings.shortcuts', el('p', { class: 'warning', id: 'settings-unavailable' },
    t('settings.unavailable', { reason: state.confError || '…' })));
}

function render() {
  if (!view) return;
  const focusedId = document.activeElement && view.contains(document.activeElement) ? document.activeElement.id : null;
  replaceChildren(view, el('div', { class: 'columns' },
    el('div', {}, state.conf ? confCards() : unavailableCard(), state.conf ? externalControlCard() : null),
    el('div', {}, mouseCard(), aboutCard())));
  // A shortcut field starts capturing when it gets the focus, so a finished capture leaves it
  // unfocused instead of starting the next one.
  if (focusedId && !focusedId.startsWith('shortcut-')) document.getElementById(focusedId)?.focus();
}

// Shows the page in the language; says so when its texts cannot be read (a damaged installation).
async function showLanguage(code) {
  if (await setLanguage(code)) return;
  toast(t('error.general', { text: `the texts of ${languageName(code)} could not be read` }), 'error');
}

// Reads the client settings; the page's language follows them.
export async function loadConf() {
  try {
    const answer = await request('getConf');
    const parsed = JSON.parse(answer);
    state.conf = Array.isArray(parsed) && parsed[0] && typeof parsed[0] === 'object' ? parsed[0] : {};
    state.confError = null;
  } catch (error) {
    state.conf = null;
    state.confError = error.kind === 'timeout' ? t('error.timeout', { command: 'getConf' }) : (error.text || error.message);
  }
  if (state.conf) await showLanguage(state.conf.language);
  document.documentElement.dataset.conf = state.conf ? 'loaded' : 'unavailable';
  emit('conf');
}

export function initSettingsView() {
  view = document.getElementById('view-settings');
  listen('conf', render);
  listen('document', render);
  listen('desktop', render);
  listen('mouse', render);
  onLanguageChange(render);
  render();
  loadMouseSettings();
}
