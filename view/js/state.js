// What the page knows, shared by the views, and the events that announce its changes:
//   'devices'  the keyboard list changed          'document' the profile document was (re)loaded
//   'mode'     the active mode or its reason      'profile'  the active profile was edited
//   'conf'     the client settings were read      'language' the texts changed
//   'sync'     the keyboard write state changed

export const state = {
  conf: null, // the client settings from getConf, or null while unknown
  confError: null, // why they are unknown
  devices: [], // getDevicesList entries
  devicesLoaded: false,
  doc: null, // the profile document model (profiles.js)
  userMode: '1', // the mode the user chose
  activeMode: '1', // the mode the keyboards have now
  reason: null, // { path, since } when a running program chose the active mode
  sync: { state: 'idle', text: '' },
};

const bus = new EventTarget();

export function emit(name, detail) {
  bus.dispatchEvent(new CustomEvent(name, { detail }));
}

export function listen(name, handler) {
  bus.addEventListener(name, (event) => handler(event.detail));
}

export function activeProfile() {
  return state.doc ? state.doc.profiles.find((p) => p.mode === state.activeMode) : null;
}

export function modeOf(index) {
  return state.doc ? state.doc.modes.find((m) => m.index === index) : null;
}
