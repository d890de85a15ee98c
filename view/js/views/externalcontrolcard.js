// The Settings card that lets other programs control the lighting (the OpenRGB SDK server):
// a switch and the port, with what the program reported about them.

import { write, SETTINGS_FILE } from '../saving.js';
import { state, emit } from '../state.js';
import { t } from '../i18n.js';
import { el, card, field, reportError, toast } from '../ui.js';

const DEFAULT_PORT = '6742';

const validPort = (text) => /^\d{4,5}$/.test(text) && Number(text) >= 1024 && Number(text) <= 65535;

// A failure is shown once, by the save message that names why (saveview.js).
async function setConf(confKey, confValue) {
  await write('setConf', { confKey, confValue }, SETTINGS_FILE);
  if (state.conf) state.conf[confKey] = confValue;
  emit('conf'); // the program's word on the server may have come before this answer
}

function statusLine(on, port) {
  const s = state.openrgb;
  if (!on) return null;
  if (s && !s.listening && s.error) {
    const text = s.error === 'port' ? t('openrgb.badPort') : t('openrgb.failed', { port: s.port, text: s.error });
    return el('p', { class: 'warning', role: 'alert', id: 'openrgb-status' }, text);
  }
  return el('p', { class: 'hint', id: 'openrgb-status' }, t('openrgb.listening', { port: s && s.port ? s.port : port }));
}

export function externalControlCard() {
  const c = state.conf || {};
  if (!('openrgbServer' in c)) return null; // a settings file from before this switch
  const on = c.openrgbServer === 'true';
  const port = c.openrgbPort || DEFAULT_PORT;
  const toggle = el('input', { type: 'checkbox', role: 'switch', id: 'setting-openrgb', checked: on });
  toggle.addEventListener('change', () => setConf('openrgbServer', toggle.checked ? 'true' : 'false').catch(reportError));
  const portInput = el('input', { type: 'text', inputmode: 'numeric', id: 'setting-openrgb-port', value: port, size: 6 });
  portInput.addEventListener('change', () => {
    const text = portInput.value.trim();
    if (!validPort(text)) {
      toast(t('openrgb.badPort'), 'error');
      portInput.value = port;
      return;
    }
    setConf('openrgbPort', text).catch(reportError);
  });
  return card(null,
    el('label', { class: 'toggle', for: 'setting-openrgb' }, toggle, el('span', { class: 'switch', 'aria-hidden': 'true' }),
      el('span', { class: 'toggle-text' }, el('strong', {}, t('openrgb.switch')), el('span', { class: 'hint' }, t('openrgb.hint')))),
    field(t('openrgb.port'), portInput),
    statusLine(on, port));
}
