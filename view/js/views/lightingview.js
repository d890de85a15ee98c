// Backlight effect, brightness, speed and colour of the active profile, and the polling rate and
// game-mode locks (Performance view).

import { listen, activeProfile, state } from '../state.js';
import { t, onLanguageChange } from '../i18n.js';
import { el, card, field, replaceChildren, radioGroup, roving } from '../ui.js';
import { EFFECTS, POLLING_RATES, TOGGLES } from '../blocks.js';
import { changeProfile } from '../edit.js';
import { sourceText } from '../external.js';

const PRESETS = [['#d2302c', 'red'], ['#ff7a1a', 'orange'], ['#ffd23f', 'yellow'], ['#3ddc84', 'green'],
  ['#1ec8e6', 'cyan'], ['#3a7bd5', 'blue'], ['#9b5de5', 'purple'], ['#ffffff', 'white']];

// What each effect uses: the keyboard ignores speed for a steady light and colour where the
// effect runs through all colours itself, so those controls are not offered there.
const USES = {
  off: [], static: ['brightness', 'color'], breathing: ['brightness', 'speed', 'color'],
  wave: ['brightness', 'speed'], reactive: ['brightness', 'speed', 'color'], spectrum: ['brightness', 'speed'],
};

function choiceGroup(name, choices, current, label, onPick) {
  return radioGroup({ 'aria-label': label, id: `${name}-choices` }, choices, current, onPick);
}

function slider(id, value, min, max, onCommit, format = (v) => v) {
  const output = el('output', { for: id, class: 'slider-value' }, format(value));
  const input = el('input', { type: 'range', id, min, max, value });
  input.addEventListener('input', () => { output.textContent = format(input.value); });
  input.addEventListener('change', () => onCommit(Number(input.value)));
  return el('div', { class: 'slider' }, input, output);
}

function preview(lighting) {
  return el('div', {
    class: `preview effect-${lighting.effect}`, id: 'lighting-preview', role: 'img', 'aria-label': t('lighting.preview'),
    style: `--key-color: ${lighting.color}; --key-brightness: ${lighting.brightness / 100}; --effect-speed: ${6 - lighting.speed}s`,
  }, Array.from({ length: 16 }, () => el('span')));
}

function swatches(current, onPick) {
  const group = el('div', { class: 'swatches', role: 'group', 'aria-label': t('lighting.presets') }, PRESETS.map(([c, name]) => el('button', {
    type: 'button', class: 'swatch', style: `background:${c}`, title: t(`color.${name}`), 'aria-label': t(`color.${name}`), dataset: { color: c, value: c },
    'aria-pressed': String(c === current), onclick: () => onPick(c),
  })));
  return roving(group, '.swatch');
}

function lightingCards(profile) {
  const l = profile.lighting;
  const uses = USES[l.effect] || [];
  const set = (name) => (value) => {
    state.lightingSource = null; // the user's own change from now on
    return changeProfile('lighting', (p) => { p.lighting[name] = value; });
  };
  const colorInput = el('input', { type: 'color', id: 'lighting-color', value: l.color });
  colorInput.addEventListener('change', () => set('color')(colorInput.value));
  // Brightness, speed and colour always keep their rows, so choosing an effect never moves the
  // controls under the pointer: what an effect does not use is shown switched off.
  const row = (name, label, control) => {
    const unused = !uses.includes(name);
    control.querySelectorAll('input, button').forEach((node) => { node.disabled = unused; });
    const node = field(label, control, unused ? t('lighting.unused') : null);
    node.classList.toggle('unused', unused);
    node.dataset.setting = name;
    return node;
  };
  return [
    el('div', { class: 'card preview-card' }, preview(l),
      state.lightingSource ? el('p', { class: 'hint', id: 'lighting-source', role: 'status' }, sourceText(state.lightingSource)) : null),
    card('lighting.effect', choiceGroup('effect', EFFECTS.map((e) => ({ value: e, text: t(`effect.${e}`) })), l.effect,
      t('lighting.effect'), set('effect'))),
    card(null,
      row('brightness', t('lighting.brightness'), slider('lighting-brightness', l.brightness, 0, 100, set('brightness'), (v) => `${v}\u00a0%`)),
      row('speed', t('lighting.speed'), slider('lighting-speed', l.speed, 1, 5, set('speed'))),
      row('color', t('lighting.color'), el('div', { class: 'color-row' }, colorInput, swatches(l.color, set('color'))))),
  ];
}

function performanceCards(profile) {
  const p = profile.performance;
  return [
    card('performance.polling',
      choiceGroup('polling', POLLING_RATES.map((r) => ({ value: r, text: `${r}\u00a0Hz` })), p.pollingRate, t('performance.polling'),
        (rate) => changeProfile('performance', (prof) => { prof.performance.pollingRate = rate; })),
      el('p', { class: 'hint' }, t('performance.pollingHint'))),
    card('performance.locks', el('div', { class: 'toggles' }, TOGGLES.map((name) => {
      const input = el('input', { type: 'checkbox', role: 'switch', id: `toggle-${name}`, checked: p[name] });
      input.addEventListener('change', () => changeProfile('performance', (prof) => { prof.performance[name] = input.checked; }));
      return el('label', { class: 'toggle', for: `toggle-${name}` }, input, el('span', { class: 'switch', 'aria-hidden': 'true' }),
        el('span', { class: 'toggle-text' }, el('strong', {}, t(`toggle.${name}`)), el('span', { class: 'hint' }, t(`toggle.${name}.hint`))));
    }))),
  ];
}

function keepFocus(view, render) {
  const focusedId = document.activeElement && view.contains(document.activeElement) ? document.activeElement.id : null;
  const focusedValue = document.activeElement && document.activeElement.dataset ? document.activeElement.dataset.value : null;
  render();
  if (focusedId) document.getElementById(focusedId)?.focus();
  else if (focusedValue) view.querySelector(`[data-value="${CSS.escape(focusedValue)}"]`)?.focus();
}

export function initLightingViews() {
  const lightingView = document.getElementById('view-lighting');
  const performanceView = document.getElementById('view-performance');
  const render = () => {
    const profile = activeProfile();
    if (!profile) return;
    keepFocus(lightingView, () => replaceChildren(lightingView, lightingCards(profile)));
    keepFocus(performanceView, () => replaceChildren(performanceView, performanceCards(profile)));
  };
  listen('document', render);
  listen('mode', render);
  listen('profile', (section) => { if (section === 'lighting' || section === 'performance' || section === 'all') render(); });
  onLanguageChange(render);
  render();
}
