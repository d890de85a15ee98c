// The start view: the connected keyboards, why the active mode is active, and what the
// keyboard itself reported.

import { state, listen, modeOf } from '../state.js';
import { t, onLanguageChange } from '../i18n.js';
import { el, card, replaceChildren, formatTime } from '../ui.js';
import { REPORT } from '../devices.js';
import { EFFECTS } from '../blocks.js';
import { modeLabel, modeReason } from './modetext.js';

const MAX_REPORTS = 6;
const reports = [];

function deviceCard(device) {
  const rows = [
    [t('devices.firmware'), device.Version], [t('devices.serial'), device.SN], [t('devices.id'), device.DeviceID],
  ];
  return el('article', { class: 'device', dataset: { serial: device.SN } },
    el('div', { class: 'device-art', 'aria-hidden': 'true' }),
    el('div', { class: 'device-text' },
      el('h3', { class: 'device-name', translate: 'no' }, device.productName || device.DeviceID || t('devices.unknown')),
      device.description ? el('div', { class: 'hint', translate: 'no' }, device.description) : null,
      el('dl', {}, rows.flatMap(([label, value]) => [el('dt', {}, label), el('dd', { translate: 'no' }, value || '—')]))));
}

function devicesCard() {
  let body;
  if (!state.devicesLoaded) body = el('p', { class: 'muted' }, t('devices.looking'));
  else if (!state.devices.length) {
    body = el('div', { class: 'empty', id: 'no-devices' },
      el('div', { class: 'empty-art', 'aria-hidden': 'true' }),
      el('h3', {}, t('devices.none')), el('p', { class: 'muted' }, t('devices.noneHint')));
  } else body = el('div', { class: 'device-list', id: 'device-list' }, state.devices.map(deviceCard));
  return card('devices.title', body);
}

export function reportText(report) {
  switch (report.type) {
    case REPORT.MODE_KEY: return t('reports.modeKey', { mode: modeLabel(modeOf(String(report.value))) || report.value });
    case REPORT.BRIGHTNESS: return t('reports.brightness', { value: report.value });
    case REPORT.WIN_LOCK: return t(report.value ? 'reports.winLockOn' : 'reports.winLockOff');
    case REPORT.EFFECT: return t('reports.effect', { effect: t(`effect.${EFFECTS[report.value] || 'off'}`) });
    default: return t('reports.other', { hex: report.hex });
  }
}

function reportsCard() {
  const list = reports.length
    ? el('ul', { class: 'reports', id: 'reports' }, reports.map((r) => el('li', {}, el('time', {}, formatTime(r.at)), ' ', reportText(r))))
    : el('p', { class: 'muted' }, t('reports.none'));
  return card('reports.title', list);
}

function modeCard() {
  return el('div', { class: 'card mode-card' },
    el('div', { class: 'mode-reason', id: 'mode-reason' }, modeReason()));
}

export function initKeyboardView() {
  const view = document.getElementById('view-keyboard');
  const render = () => replaceChildren(view, devicesCard(), modeCard(), reportsCard());
  listen('devices', render);
  listen('mode', render);
  listen('document', render);
  listen('report', (report) => {
    reports.unshift({ ...report, at: new Date() });
    reports.length = Math.min(reports.length, MAX_REPORTS);
    render();
  });
  onLanguageChange(render);
  render();
}
