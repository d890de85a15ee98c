// Small DOM helpers shared by the views: element building, messages, formatting.

import { t } from './i18n.js';
import { BridgeError } from './bridge.js';

// el('button', {class: 'x', onclick: fn}, 'text', child...)
export function el(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  Object.entries(attributes).forEach(([name, value]) => {
    if (value === undefined || value === null || value === false) return;
    if (name.startsWith('on') && typeof value === 'function') node.addEventListener(name.slice(2), value);
    else if (name === 'dataset') Object.assign(node.dataset, value);
    else if (name === 'value') node.value = value;
    else if (name === 'checked') node.checked = !!value;
    else node.setAttribute(name, value === true ? '' : value);
  });
  children.flat().forEach((child) => {
    if (child === null || child === undefined || child === false) return;
    node.append(child instanceof Node ? child : document.createTextNode(String(child)));
  });
  return node;
}

export function replaceChildren(node, ...children) {
  node.replaceChildren();
  children.flat().forEach((child) => child && node.append(child));
}

export function card(titleKey, ...children) {
  return el('div', { class: 'card' }, titleKey ? el('h2', {}, t(titleKey)) : null, ...children);
}

const LABELABLE = 'input:not([type="hidden"]), select, textarea';

// A labelled control. The label names the control itself (a wrapped input, select or slider
// too), so screen readers read it; a control made of several inputs becomes a group named by
// the label. The hint describes the control.
export function field(labelText, control, hint) {
  const inner = control.matches(LABELABLE) ? [control] : [...control.querySelectorAll(LABELABLE)];
  const label = el('label', {}, labelText);
  const hintNode = hint ? el('div', { class: 'hint', id: uniqueId('hint') }, hint) : null;
  if (inner.length === 1) {
    inner[0].id = inner[0].id || uniqueId('field');
    label.htmlFor = inner[0].id;
    if (hintNode) inner[0].setAttribute('aria-describedby', hintNode.id);
  } else {
    label.id = uniqueId('label');
    control.setAttribute('role', control.getAttribute('role') || 'group');
    control.setAttribute('aria-labelledby', label.id);
    if (hintNode) control.setAttribute('aria-describedby', hintNode.id);
  }
  return el('div', { class: 'field' }, label, control, hintNode);
}

let lastId = 0;
export function uniqueId(prefix) {
  lastId += 1;
  return `${prefix}-${lastId}`;
}

// Arrow keys move the focus among the items of `container` (a radio group, a tool bar, the key
// grid), and only one item is a tab stop: the checked one, else the first. `next(items,
// current, key)` picks the item an arrow key leads to (null: the key is not for us); in a radio
// group the item reached is also chosen, as arrow keys do in native radio buttons.
export function roving(container, selector, { next = linearNext, choose = false } = {}) {
  const items = () => [...container.querySelectorAll(selector)].filter((item) => !item.disabled && !item.hidden);
  const current = items();
  const stop = current.find((item) => item.getAttribute('aria-checked') === 'true' || item.getAttribute('aria-pressed') === 'true') || current[0];
  current.forEach((item) => { item.tabIndex = item === stop ? 0 : -1; });
  // A container drawn again keeps its one listener, with the latest options.
  const first = !container.rovingOptions;
  container.rovingOptions = { next, choose };
  if (first) {
    container.addEventListener('keydown', (event) => {
      const list = items();
      const from = list.indexOf(event.target);
      if (from < 0 || event.altKey || event.ctrlKey || event.metaKey) return;
      const to = container.rovingOptions.next(list, from, event.key);
      if (!to || to === event.target) return;
      event.preventDefault();
      list.forEach((item) => { item.tabIndex = item === to ? 0 : -1; });
      to.focus();
      if (container.rovingOptions.choose) to.click();
    });
  }
  return container;
}

export function linearNext(list, from, key) {
  const step = { ArrowRight: 1, ArrowDown: 1, ArrowLeft: -1, ArrowUp: -1 }[key];
  if (step) return list[(from + step + list.length) % list.length];
  if (key === 'Home') return list[0];
  if (key === 'End') return list[list.length - 1];
  return null;
}

// A group of choices that behaves as radio buttons: one checked, arrows move and choose.
export function radioGroup(attributes, choices, current, onPick) {
  const group = el('div', { class: 'choices', role: 'radiogroup', ...attributes },
    choices.map(({ value, text, id }) => el('button', {
      type: 'button', role: 'radio', class: 'choice', id, 'aria-checked': String(value === current),
      dataset: { value: String(value) }, onclick: () => onPick(value),
    }, text)));
  return roving(group, '[role="radio"]', { choose: true });
}

let toastArea = null;

// Shows a message in the message row below the view (it takes its own space, so it never
// covers the view's buttons); errors stay until dismissed. An error like one already shown is
// counted on that one instead of stacking. `action` ({ label, run }) adds a button (an undo) and
// keeps the message up longer.
export function toast(text, kind = 'info', action = null) {
  toastArea = toastArea || document.getElementById('toasts');
  if (kind === 'error') {
    const same = [...toastArea.querySelectorAll('.toast.error')].find((node) => node.dataset.text === text);
    if (same) {
      const count = Number(same.dataset.count || 1) + 1;
      same.dataset.count = String(count);
      same.querySelector('.toast-count').textContent = `×${count}`;
      toastArea.append(same);
      return same;
    }
  }
  const close = el('button', { type: 'button', class: 'toast-close', 'aria-label': t('common.dismiss') }, '×');
  const button = action ? el('button', { type: 'button', class: 'secondary toast-action' }, action.label) : null;
  const node = el('div', { class: `toast ${kind}`, role: kind === 'error' ? 'alert' : 'status', dataset: { text } },
    el('span', { class: 'toast-text' }, text), el('span', { class: 'toast-count' }), button, close);
  close.addEventListener('click', () => node.remove());
  if (button) {
    button.addEventListener('click', () => {
      node.remove();
      action.run();
    });
  }
  toastArea.append(node);
  // At most three errors and three other messages: older ones give way.
  const errors = toastArea.querySelectorAll('.toast.error');
  for (let i = 0; i < errors.length - 3; ++i) errors[i].remove();
  const others = toastArea.querySelectorAll('.toast:not(.error)');
  for (let i = 0; i < others.length - 3; ++i) others[i].remove();
  if (kind !== 'error') setTimeout(() => node.remove(), action ? UNDO_MS : 4000);
  return node;
}

const UNDO_MS = 15000;

export function formatTime(date) {
  return date.toLocaleTimeString([], { hour: '2-digit', minute: '2-digit', hour12: false });
}

// Thousands grouped by no-break spaces: "8 192" never breaks at the end of a line.
export function formatBytes(count) {
  return count.toLocaleString('en-US').replace(/,/g, '\u00a0');
}

// Runs `action` at most once per `ms`, always with the latest arguments.
export function debounce(action, ms) {
  let timer = null;
  return (...args) => {
    clearTimeout(timer);
    timer = setTimeout(() => action(...args), ms);
  };
}

// For errors that are not the bridge's own (those are shown where they happen).
export function reportError(error) {
  if (error instanceof BridgeError) return;
  toast(t('error.general', { text: error && error.message ? error.message : String(error) }), 'error');
}

// A closed list moved with the arrow keys (or a typed letter) changes its value on every press;
// the choice is taken only when the user commits it: Enter, a pick in the opened list, or
// leaving the list. `commit` gets the value once per choice.
export function onChoose(select, commit) {
  let browsing = false;
  let taken = select.value;
  const take = () => {
    browsing = false;
    if (select.value === taken) return;
    taken = select.value;
    commit(select.value);
  };
  select.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      take();
    } else if (event.key === ' ' || event.altKey || event.key === 'F4') {
      browsing = false; // opens the list: a pick there is a choice
    } else if (event.key.length === 1 || /^(Arrow|Page|Home|End)/.test(event.key)) {
      browsing = true;
    }
  });
  select.addEventListener('mousedown', () => { browsing = false; });
  select.addEventListener('change', () => { if (!browsing) take(); });
  select.addEventListener('blur', take);
  return select;
}

// The focus ring is for keyboard users: the engine also shows it on controls the page focuses
// again after a click re-drew them, so a pointer press hides it until the next key press.
['pointerdown', 'mousedown'].forEach((name) => window.addEventListener(name, () => { document.documentElement.dataset.input = 'pointer'; }, true));
window.addEventListener('keydown', () => { document.documentElement.dataset.input = 'keyboard'; }, true);
