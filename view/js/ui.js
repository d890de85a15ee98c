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

export function field(labelText, control, hint) {
  const id = control.id || `field-${Math.random().toString(36).slice(2)}`;
  control.id = id;
  return el('div', { class: 'field' },
    el('label', { for: id }, labelText), control, hint ? el('div', { class: 'hint' }, hint) : null);
}

let toastArea = null;

// Shows a message at the bottom right; errors stay until dismissed.
export function toast(text, kind = 'info') {
  toastArea = toastArea || document.getElementById('toasts');
  const close = el('button', { type: 'button', class: 'toast-close', 'aria-label': t('common.dismiss') }, '×');
  const node = el('div', { class: `toast ${kind}`, role: kind === 'error' ? 'alert' : 'status' },
    el('span', { class: 'toast-text' }, text), close);
  close.addEventListener('click', () => node.remove());
  toastArea.append(node);
  while (toastArea.children.length > 5) toastArea.firstChild.remove();
  if (kind !== 'error') setTimeout(() => node.remove(), 4000);
  return node;
}

export function formatTime(date) {
  return date.toLocaleTimeString([], { hour: '2-digit', minute: '2-digit', hour12: false });
}

export function formatBytes(count) {
  return count.toLocaleString('en-US').replace(/,/g, ' ');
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
