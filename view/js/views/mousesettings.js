// The system mouse settings on the Settings view. The sliders show what the desktop keeps, read
// at start (getMouseSettings); a setting no store on this desktop holds is shown as such instead
// of failing on use, and a change the desktop refuses puts the slider back and says why.

import { request } from '../bridge.js';
import { state, emit } from '../state.js';
import { t } from '../i18n.js';
import { el, card, field } from '../ui.js';
import { saveMouse } from '../profiles.js';

// The double-click table: position 0 (slow) is 970 ms, each step 70 ms less.
export const doubleClickMs = (position) => 970 - 70 * position;

// What getMouseSettings said: { speed, scrollLines, doubleClick }, null members for settings no
// store holds; null itself while unknown.
let desktop = null;
const refused = {}; // slider id -> the value the desktop kept after refusing a change

export async function loadMouseSettings() {
  try {
    desktop = JSON.parse(await request('getMouseSettings', {}, { report: false, timeoutMs: 15000 }));
  } catch (error) {
    desktop = null;
  }
  document.documentElement.dataset.mouse = desktop ? 'read' : 'unknown';
  emit('mouse');
}

function mouseSlider(id, value, min, max, command, member, store, format = (v) => v) {
  const held = desktop ? desktop[store] : undefined;
  const unavailable = held === null;
  const shown = Number.isFinite(held) ? held : value;
  const input = el('input', { type: 'range', id, min, max, value: shown, disabled: unavailable, 'aria-describedby': `${id}-message` });
  const output = el('output', { for: id, class: 'slider-value' }, format(shown));
  let kept = shown;
  input.addEventListener('input', () => { output.textContent = format(input.value); delete refused[id]; });
  input.addEventListener('change', async () => {
    const wanted = Number(input.value);
    const message = document.getElementById(`${id}-message`);
    try {
      await request(command, { [member]: wanted }, { report: false });
      kept = wanted;
      if (desktop) desktop[store] = wanted;
      if (message) message.textContent = '';
      state.doc.mouse[store] = wanted;
      await saveMouse(state.doc.mouse);
    } catch (error) {
      // The desktop kept its value: so does the slider, and the user is told in plain words.
      input.value = kept;
      output.textContent = format(kept);
      refused[id] = kept;
      if (message) message.textContent = t('settings.mouseRefused', { value: format(kept) });
    }
  });
  const note = unavailable ? t('settings.mouseUnavailable')
    : id in refused ? t('settings.mouseRefused', { value: format(refused[id]) }) : '';
  return el('div', { class: 'mouse-setting' }, el('div', { class: 'slider' }, input, output),
    el('p', { class: 'hint mouse-message', id: `${id}-message`, role: 'status' }, note));
}

// Slow on the left, fast on the right, the time it means below: the slider's number alone
// (a table position) says nothing.
function doubleClickField(position) {
  const format = (v) => t('settings.doubleClickTime', { ms: doubleClickMs(Number(v)) });
  const setting = mouseSlider('setting-double-click', position, 0, 11, 'modifyMouseDoubleClick', 'position', 'doubleClick', format);
  const slider = setting.querySelector('.slider');
  const output = slider.querySelector('output');
  output.remove();
  output.id = 'setting-double-click-time';
  output.className = 'slider-time';
  const input = slider.querySelector('input');
  input.setAttribute('aria-valuetext', output.textContent);
  input.addEventListener('input', () => input.setAttribute('aria-valuetext', output.textContent));
  const scale = el('div', { class: 'slider-scale' });
  slider.replaceWith(scale);
  scale.append(el('span', { class: 'muted', 'aria-hidden': 'true' }, t('settings.slow')), slider,
    el('span', { class: 'muted', 'aria-hidden': 'true' }, t('settings.fast')));
  return field(t('settings.doubleClick'), setting, output);
}

export function mouseCard() {
  const m = state.doc ? state.doc.mouse : { speed: 10, scrollLines: 3, doubleClick: 4 };
  return card('settings.mouse',
    field(t('settings.mouseSpeed'), mouseSlider('setting-mouse-speed', m.speed, 1, 20, 'modifyMouseSpeed', 'speednum', 'speed')),
    field(t('settings.scrollLines'), mouseSlider('setting-scroll-lines', m.scrollLines, 1, 20, 'modifyMouseScrollLines', 'linenum', 'scrollLines')),
    doubleClickField(m.doubleClick));
}
