// Which mode the keyboards have: the one the user chose, or the mode bound to a program while
// that program runs ("onProcessChanged" from the process monitor). The last bound program to
// start wins; when it ends, the next one still running takes over, else the user's mode.

import { request, on } from './bridge.js';
import { state, emit, activeProfile, modeOf } from './state.js';
import { applyProfile } from './keyboard.js';
import { saveModes } from './profiles.js';

// Bound programs by mode index, and modes held by the command line by hold id:
// key -> { index, path, since, commandLine }
const running = new Map();

function activate(index, reason) {
  const sameReason = (state.reason && state.reason.path) === (reason && reason.path);
  if (state.activeMode === index && sameReason) return Promise.resolve();
  state.activeMode = index;
  state.reason = reason;
  emit('mode');
  return applyProfile(activeProfile()).catch(() => {});
}

function latestRunning() {
  let latest = null;
  running.forEach((entry) => {
    if (!latest || entry.since >= latest.since) latest = entry;
  });
  return latest;
}

function activateLatest() {
  const latest = latestRunning();
  return latest ? activate(latest.index, { path: latest.path, since: latest.since, commandLine: !!latest.commandLine })
    : activate(state.userMode, null);
}

export function processChanged(index, isRunning) {
  const mode = modeOf(String(index));
  if (!mode) return Promise.resolve();
  if (isRunning) running.set(mode.index, { index: mode.index, path: mode.bindingProcess, since: new Date() });
  else running.delete(mode.index);
  return activateLatest();
}

// The command line holds a mode while its command runs: like a bound program that starts now.
export function holdMode(hold, index, command) {
  if (!modeOf(String(index))) return Promise.resolve(false);
  running.set(`hold:${hold}`, { index: String(index), path: command, since: new Date(), commandLine: true });
  return activateLatest().then(() => true);
}

export function releaseMode(hold) {
  if (!running.delete(`hold:${hold}`)) return Promise.resolve();
  return activateLatest();
}

// The user picks a mode: it becomes their default and is active at once.
export async function chooseMode(index) {
  state.userMode = index;
  state.doc.modes.forEach((mode) => { mode.isDefault = mode.index === index; });
  await activate(index, null);
  await saveModes(state.doc.modes);
}

// Binds a program (full path, or '' for none) to a mode and has the monitor read the bindings.
export async function bindProgram(index, path) {
  const mode = modeOf(index);
  mode.bindingProcess = path;
  emit('mode');
  await saveModes(state.doc.modes);
  await request('confChanged');
}

export function initModes() {
  const chosen = state.doc.modes.find((mode) => mode.isDefault) || state.doc.modes[0];
  state.userMode = chosen.index;
  state.activeMode = chosen.index;
  on('onProcessChanged', (index, isRunning) => { processChanged(index, isRunning); });
  emit('mode');
}
