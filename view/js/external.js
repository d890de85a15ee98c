// Changes other programs make through the program: the OpenRGB SDK server's lighting and the
// command line's requests. The page applies them exactly as the user's own (document saved
// with its history, the keyboards written, the views redrawn) and says who made them; the
// command line gets an answer through "externalAnswer".

import { on, request } from './bridge.js';
import { state, emit, modeOf, activeProfile } from './state.js';
import { chooseMode, holdMode, releaseMode } from './modes.js';
import { exportProfile } from './profiles.js';
import { importInto } from './views/modesview.js';
import { changeProfile } from './edit.js';
import { t } from './i18n.js';
import { toast } from './ui.js';
import { EFFECTS } from './blocks.js';

const isColor = (value) => /^#[0-9a-f]{6}$/i.test(String(value));

// The lighting as the program sends it, checked again: a value the profile cannot hold is not
// taken.
function lightingOf(sent) {
  if (!sent || !EFFECTS.includes(sent.effect) || !isColor(sent.color)) return null;
  const brightness = Number(sent.brightness);
  const speed = Number(sent.speed);
  if (!Number.isInteger(brightness) || brightness < 0 || brightness > 100) return null;
  if (!Number.isInteger(speed) || speed < 1 || speed > 5) return null;
  return { effect: sent.effect, brightness, speed, color: sent.color.toLowerCase() };
}

export function sourceText(source) {
  return source ? t('openrgb.lightingBy', { client: source.client || t('openrgb.unnamed') }) : '';
}

function applyLighting(event) {
  const lighting = lightingOf(event.lighting);
  if (!lighting || !state.doc) return;
  state.lightingSource = { client: String(event.client || '') };
  changeProfile('lighting', (profile) => { Object.assign(profile.lighting, lighting); });
  toast(sourceText(state.lightingSource));
}

function serverState(event) {
  state.openrgb = { listening: !!event.listening, port: event.port, error: event.error || '' };
  if (!event.listening && event.error) {
    toast(event.error === 'port' ? t('openrgb.badPort') : t('openrgb.failed', { port: event.port, text: event.error }), 'error');
  }
  emit('conf');
}

const answer = (id, result) => request('externalAnswer', { id, answer: JSON.stringify(result) }).catch(() => {});
const refused = (error) => ({ ok: false, error });

function status() {
  const mode = modeOf(state.activeMode);
  const reason = !state.reason ? { kind: 'user' }
    : state.reason.commandLine ? { kind: 'commandLine', command: state.reason.path, since: state.reason.since.toISOString() }
      : { kind: 'boundProgram', program: state.reason.path, since: state.reason.since.toISOString() };
  const profile = activeProfile();
  return {
    keyboards: state.devices.map((d) => ({ name: d.productName || d.DeviceID, firmware: d.Version, serial: d.SN })),
    mode: Number(state.activeMode), modeName: mode ? mode.name : '', userMode: Number(state.userMode), reason,
    lighting: profile ? profile.lighting : null,
  };
}

async function commandLine(event) {
  const mode = event.mode !== undefined ? modeOf(String(event.mode)) : null;
  const noMode = () => refused(`there is no mode ${event.mode}`);
  switch (event.op) {
    case 'mode':
      if (!mode) return noMode();
      await chooseMode(mode.index);
      toast(t('commandLine.mode', { mode: mode.index }));
      return { ok: true };
    case 'hold':
      if (!mode) return noMode();
      await holdMode(event.hold, mode.index, event.label || '');
      return { ok: true };
    case 'release':
      await releaseMode(event.hold);
      return null;
    case 'status':
      return { ok: true, status: status() };
    case 'export':
      try {
        await exportProfile(state.activeMode, event.file);
      } catch (error) {
        return refused(`cannot write ${event.file}`);
      }
      return { ok: true };
    case 'import':
      return await importInto(modeOf(state.activeMode), event.file) ? { ok: true }
        : refused(`${event.file} is not an exported profile; nothing was imported`);
    default:
      return refused('unknown request');
  }
}

// Once the document and the modes are known the command line's requests can be served.
export function commandLineReady() {
  answer('ready', {});
}

export function initExternalChanges() {
  on('externalChange', (json) => {
    let event = null;
    try {
      event = JSON.parse(json);
    } catch (error) {
      return;
    }
    if (event && event.type === 'lighting') applyLighting(event);
    else if (event && event.type === 'server') serverState(event);
    else if (event && event.type === 'commandLine') {
      commandLine(event).then((result) => {
        if (result && event.id) answer(event.id, result);
      }, (error) => { if (event.id) answer(event.id, refused(error && error.message ? error.message : String(error))); });
    }
  });
}
