// The connected keyboards: the list from getDevicesList, refreshed on "devicesChanged"; a
// keyboard that appears gets the active profile written and read back. The keyboard's own
// reports ("onDeviceData") change the profile where they mean a setting.

import { request, on } from './bridge.js';
import { state, emit, activeProfile } from './state.js';
import { applyProfile } from './keyboard.js';
import { t } from './i18n.js';
import { toast } from './ui.js';

// Reports the keyboard sends: the first byte says what happened, the second carries the value.
export const REPORT = Object.freeze({ MODE_KEY: 0x01, BRIGHTNESS: 0x02, WIN_LOCK: 0x03, EFFECT: 0x04 });

let refreshing = null;
let profileReady = Promise.resolve(true); // whether a profile can be written to new keyboards
let again = false;
const reportHandlers = [];

export function onKeyboardReport(handler) {
  reportHandlers.push(handler);
}

const productName = (device) => device.productName || device.DeviceID || t('devices.unknown');

// Why the list is empty, from the program; nothing when it cannot tell.
async function diagnose() {
  try {
    return JSON.parse(await request('diagnoseKeyboardList', {}, { report: false }));
  } catch (error) {
    return null;
  }
}

async function loadList() {
  const firstList = !state.devicesLoaded;
  if (firstList) performance.mark('devices-asked');
  const answer = await request('getDevicesList');
  if (firstList) performance.mark('devices-answered');
  let list = [];
  try {
    list = JSON.parse(answer);
  } catch (error) {
    throw new Error(t('keyboard.badList', { text: answer }));
  }
  const before = state.devices;
  state.devices = Array.isArray(list) ? list : [];
  state.deviceDiagnosis = state.devices.length ? null : await diagnose();
  state.devicesLoaded = true;
  emit('devices', state.devices);
  document.documentElement.dataset.devices = 'shown';
  if (firstList) performance.mark('devices-shown');

  const known = (list2, device) => list2.some((d) => d.HardwareID === device.HardwareID);
  const added = state.devices.filter((d) => !known(before, d));
  const removed = before.filter((d) => !known(state.devices, d));
  removed.forEach((d) => toast(t('devices.removed', { name: productName(d) })));
  if (added.length) {
    // Said once the profile is on the keyboard (or could not be written), not before.
    try {
      if (await profileReady) await applyProfile(activeProfile(), added);
      if (!firstList) added.forEach((d) => toast(t('devices.added', { name: productName(d) })));
    } catch (error) {
      const text = error && error.message ? error.message : String(error);
      added.forEach((d) => toast(t('devices.addedFailed', { name: productName(d), text }), 'error'));
      throw error;
    }
  }
}

// Reads the list again; calls that come while a read runs are served by one more read.
export function refreshDevices() {
  if (refreshing) {
    again = true;
    return refreshing;
  }
  refreshing = (async () => {
    try {
      do {
        again = false;
        await loadList();
      } while (again);
    } finally {
      refreshing = null;
    }
  })();
  return refreshing;
}

// Asks for the list at once; keyboards in it get the active profile once `ready` resolves
// to true (the document and the modes are known).
export function initDevices(ready = Promise.resolve(true)) {
  profileReady = ready;
  on('devicesChanged', () => { refreshDevices().catch(() => {}); });
  on('onDeviceData', (hex) => {
    const bytes = (String(hex).match(/../g) || []).map((pair) => parseInt(pair, 16));
    const report = { type: bytes[0], value: bytes[1], hex: String(hex) };
    emit('report', report);
    reportHandlers.forEach((handle) => handle(report));
  });
  return refreshDevices();
}
