// Page texts in the tray's seven languages. The language follows the client setting
// "language" exactly as the tray menu reads it: the codes below, compared as they are; any
// other code gives English. zh-TW and zh-HK share the Traditional Chinese texts.

import en from './texts/en.js';
import zh from './texts/zh.js';
import zhTW from './texts/zh-TW.js';
import de from './texts/de.js';
import ja from './texts/ja.js';
import ru from './texts/ru.js';
import ko from './texts/ko.js';

const TEXTS = { en, zh, 'zh-TW': zhTW, 'de-DE': de, ja, ru, ko };

// The setting's codes, with the page language and the name each language has for itself.
const CODES = { en: 'en', zh: 'zh', 'zh-TW': 'zh-TW', 'zh-HK': 'zh-TW', 'de-DE': 'de-DE', ja: 'ja', ru: 'ru', ko: 'ko' };
const HTML_LANG = { en: 'en', zh: 'zh-CN', 'zh-TW': 'zh-TW', 'de-DE': 'de-DE', ja: 'ja', ru: 'ru', ko: 'ko' };
export const LANGUAGES = [
  { code: 'en', name: 'English' },
  { code: 'zh', name: '简体中文' },
  { code: 'zh-TW', name: '繁體中文' },
  { code: 'de-DE', name: 'Deutsch' },
  { code: 'ja', name: '日本語' },
  { code: 'ru', name: 'Русский' },
  { code: 'ko', name: '한국어' },
];

let language = 'en';
const listeners = [];

// Only the table's own codes: a setting such as "constructor" names no module.
export function languageFor(code) {
  return Object.prototype.hasOwnProperty.call(CODES, code) ? CODES[code] : 'en';
}

export function currentLanguage() {
  return language;
}

export function htmlLang(lang) {
  return HTML_LANG[lang] || 'en';
}

export function t(key, params = {}) {
  const text = TEXTS[language][key] ?? TEXTS.en[key] ?? key;
  return text.replace(/\{(\w+)\}/g, (whole, name) => (name in params ? String(params[name]) : whole));
}

// Fills every element that names its text with data-i18n (content), data-i18n-title and
// data-i18n-aria-label.
export function applyTexts(root = document) {
  root.querySelectorAll('[data-i18n]').forEach((node) => { node.textContent = t(node.dataset.i18n); });
  root.querySelectorAll('[data-i18n-title]').forEach((node) => {
    node.title = t(node.dataset.i18nTitle);
    node.setAttribute('aria-label', node.title);
  });
  root.querySelectorAll('[data-i18n-aria-label]').forEach((node) => node.setAttribute('aria-label', t(node.dataset.i18nAriaLabel)));
}

export function onLanguageChange(listener) {
  listeners.push(listener);
}

export function setLanguage(code) {
  const next = languageFor(code);
  if (next === language) return;
  language = next;
  document.documentElement.lang = htmlLang(next);
  applyTexts();
  listeners.forEach((listener) => listener(next));
}
