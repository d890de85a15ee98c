// The page's texts: every key the page's code names (t('…'), data-i18n attributes, a key
// handed to a helper such as card('…')) is in all seven language modules, every module has
// every English key, and each `t(`prefix.${…}`)` has at least one key under its prefix.
// This covers the states no page test reaches one by one (toasts, errors, rare notices): a key
// missing from a module would reach the user as the raw key.
//   node checkpagetexts.mjs <page folder>
import fs from 'fs';
import path from 'path';

const root = path.resolve(process.argv[2] ?? '.');
const languages = ['en', 'zh', 'zh-TW', 'de', 'ja', 'ru', 'ko'];
const modules = {};
for (const language of languages)
  modules[language] = (await import(path.join(root, 'js/texts', `${language}.js`))).default;
const english = Object.keys(modules.en);
const namespaces = new Set(english.map((key) => key.split('.')[0]));

const sources = [];
(function walk(folder) {
  for (const name of fs.readdirSync(folder)) {
    const file = path.join(folder, name);
    if (fs.statSync(file).isDirectory()) {
      if (name !== 'texts' && name !== 'lang') walk(file);
    } else if (/\.(js|html)$/.test(name) && name !== 'app.js') {
      sources.push(file);
    }
  }
})(root);

const problems = [];
const named = new Map();
for (const file of sources) {
  const text = fs.readFileSync(file, 'utf8');
  const where = path.relative(root, file);
  for (const m of text.matchAll(/\bt\(\s*'([^']+)'/g)) named.set(m[1], where);
  for (const m of text.matchAll(/data-i18n(?:-[a-z-]+)?="([^"]+)"/g)) named.set(m[1], where);
  // Quoted words that look like keys of a known namespace: helpers take keys too.
  for (const m of text.matchAll(/['"]([a-z][a-zA-Z]*)\.([a-zA-Z0-9.]+)['"]/g)) {
    if (namespaces.has(m[1]) && !/\.(js|css|html|xml|json|pfd|exe)$/.test(m[2])) named.set(`${m[1]}.${m[2]}`, where);
  }
  for (const m of text.matchAll(/\bt\(`([^`$]*)\$\{/g)) {
    if (!english.some((key) => key.startsWith(m[1]))) problems.push(`${where}: no text under "${m[1]}"`);
  }
}
for (const [key, where] of named) {
  for (const language of languages) {
    if (typeof modules[language][key] !== 'string') problems.push(`${where}: "${key}" is missing from ${language}`);
  }
}
for (const language of languages.slice(1)) {
  for (const key of english) {
    if (typeof modules[language][key] !== 'string') problems.push(`texts/${language}.js lacks "${key}"`);
  }
}
for (const problem of problems) console.log(problem);
console.log(`${named.size} keys named by the page, ${problems.length} problems`);
process.exit(problems.length ? 1 : 0);
