// Changes other programs make through the program (the OpenRGB SDK server): the page applies
// them to the active profile exactly as the user's own (document saved with its history, the
// keyboards written, the views redrawn) and says who made them.

import { on } from './bridge.js';
import { state, emit } from './state.js';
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
  });
}
