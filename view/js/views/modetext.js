// How a mode and the reason it is active are named in the page.

import { state, modeOf } from '../state.js';
import { t } from '../i18n.js';
import { formatTime } from '../ui.js';

export function modeLabel(mode) {
  if (!mode) return '';
  return mode.name ? `${t('mode.name', { n: mode.index })} · ${mode.name}` : t('mode.name', { n: mode.index });
}

// "Mode 2 — bound to /usr/bin/steam, running since 14:02", or who chose the mode.
export function modeReason() {
  const mode = modeLabel(modeOf(state.activeMode));
  if (!state.reason) return t('mode.reason.user', { mode });
  if (state.reason.commandLine) return t('mode.reason.commandLine', { mode, command: state.reason.path });
  return t('mode.reason.bound', { mode, path: state.reason.path, time: formatTime(state.reason.since) });
}

export function programName(path) {
  return (path || '').split(/[\\/]/).pop();
}
