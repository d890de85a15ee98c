// Page texts in the tray's seven languages. The language follows the client setting
// "language" exactly as the tray menu reads it: the codes below, compared as they are; any
// other code gives English. zh-TW and zh-HK share the Traditional Chinese texts.
//
// English is part of the page's script; every other language is a script of its own
// (js/lang/<file>.js, built from texts/<file>.js), read when it is first chosen, so the page's
// first view does not wait for six languages it does not show. Until a language's texts are
// read the page stays in the language it shows.

import en from './texts/en.js';

const TEXTS = { en };
// The script of each language's texts; each puts its module into window.zqaPageTexts[code].
const TEXT_FILES = { zh: 'zh', 'zh-TW': 'zh-TW', 'de-DE': 'de', ja: 'ja', ru: 'ru', ko: 'ko' };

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

const loading = {};

// The texts of `lang`, read once; English when its script cannot be read.
function loadTexts(lang) {
  if (TEXTS[lang]) return Promise.resolve(TEXTS[lang]);
  if (!loading[lang]) {
    loading[lang] = new Promise((resolve) => {
      const script = document.createElement('script');
      script.src = `js/lang/${TEXT_FILES[lang]}.js`;
      script.onload = () => {
        const module = window.zqaPageTexts && window.zqaPageTexts[lang];
        if (module && module.default) TEXTS[lang] = module.default;
        resolve(TEXTS[lang] || null);
      };
      script.onerror = () => {
        delete loading[lang];
        console.error(`the texts of ${lang} could not be read`);
        resolve(null);
      };
      document.head.append(script);
    });
  }
  return loading[lang];
}

let chosen = 'en'; // the language asked for last, whose texts may still be on their way

// Settles once the page shows the language: true, or false when its texts cannot be read (the
// page then stays as it was). A language chosen again meanwhile takes over.
export async function setLanguage(code) {
  const next = languageFor(code);
  chosen = next;
  const texts = await loadTexts(next);
  if (!texts) return false;
  if (chosen !== next || next === language) return true;
  language = next;
  document.documentElement.lang = htmlLang(next);
  applyTexts();
  listeners.forEach((listener) => listener(next));
  return true;
}

// The language's own name, for messages about it.
export function languageName(code) {
  const lang = languageFor(code);
  return (LANGUAGES.find((entry) => entry.code === lang) || LANGUAGES[0]).name;
}
