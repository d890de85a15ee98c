// The page's profile document view/xml/configuration.xml: modes with their program bindings,
// one profile per mode, and the mouse settings last applied. Read as a whole with queryProfile,
// written in parts with modifyProfileEx (each part is an element whose children are rewritten),
// saved to disk with savexml, exported and imported as .pfd files.
//
// modifyProfile is never used: native code resets the system double-click time with every
// such request.

import { request } from './bridge.js';
import { EFFECTS, POLLING_RATES, TOGGLES, MACRO_REPEAT } from './blocks.js';
import { debounce } from './ui.js';

export const FILE = 'view/xml/configuration.xml';
export const DEFAULT_FILE = 'view/xml/configuration.default.xml';
const SAVE_DELAY_MS = 300;

const numberAttr = (node, name, fallback) => {
  const value = parseInt(node && node.getAttribute(name), 10);
  return Number.isFinite(value) ? value : fallback;
};
const boolAttr = (node, name) => !!node && node.getAttribute(name) === 'true';
const oneOf = (value, choices, fallback) => (choices.includes(value) ? value : fallback);

export function escapeXml(text) {
  return String(text).replace(/[<>&"']/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;', "'": '&apos;' }[c]));
}

function element(name, attributes, children = '') {
  const attrs = Object.entries(attributes).map(([k, v]) => ` ${k}="${escapeXml(v)}"`).join('');
  return children ? `<${name}${attrs}>${children}</${name}>` : `<${name}${attrs}/>`;
}

export function defaultProfile(mode) {
  return {
    mode,
    lighting: { effect: 'wave', brightness: 80, speed: 3, color: '#d2302c' },
    performance: { pollingRate: 1000, winLock: false, altTabLock: false, altF4Lock: false, capsLockOff: false },
    keys: [],
    macros: [],
  };
}

function parseStep(node) {
  const type = node.getAttribute('type');
  if (type === 'delay') return { type, ms: numberAttr(node, 'ms', 0) };
  if (type === 'down' || type === 'up') return { type, code: numberAttr(node, 'code', 0), ext: boolAttr(node, 'ext') };
  return null;
}

function parseMacro(node) {
  return {
    slot: numberAttr(node, 'slot', 1),
    name: node.getAttribute('name') || '',
    repeat: oneOf(node.getAttribute('repeat'), MACRO_REPEAT, 'once'),
    delays: oneOf(node.getAttribute('delays'), ['recorded', 'fixed', 'none'], 'recorded'),
    fixedDelay: numberAttr(node, 'fixedDelay', 50),
    steps: [...node.querySelectorAll(':scope > step')].map(parseStep).filter(Boolean),
  };
}

function parseKey(node) {
  const key = { code: numberAttr(node, 'code', 0), ext: boolAttr(node, 'ext'), action: node.getAttribute('action') };
  if (key.action === 'key') Object.assign(key, { target: numberAttr(node, 'target', 0), targetExt: boolAttr(node, 'targetExt') });
  else if (key.action === 'macro') key.slot = numberAttr(node, 'slot', 1);
  else if (key.action !== 'disabled') return null;
  return key;
}

export function parseProfile(node, mode) {
  const profile = defaultProfile(mode);
  const lighting = node.querySelector(':scope > lighting');
  if (lighting) {
    profile.lighting = {
      effect: oneOf(lighting.getAttribute('effect'), EFFECTS, 'wave'),
      brightness: numberAttr(lighting, 'brightness', 80),
      speed: numberAttr(lighting, 'speed', 3),
      color: /^#[0-9a-f]{6}$/i.test(lighting.getAttribute('color')) ? lighting.getAttribute('color') : '#d2302c',
    };
  }
  const performance = node.querySelector(':scope > performance');
  if (performance) {
    profile.performance.pollingRate = oneOf(numberAttr(performance, 'pollingRate', 1000), POLLING_RATES, 1000);
    TOGGLES.forEach((name) => { profile.performance[name] = boolAttr(performance, name); });
  }
  profile.keys = [...node.querySelectorAll(':scope > keys > key')].map(parseKey).filter(Boolean);
  profile.macros = [...node.querySelectorAll(':scope > macros > macro')].map(parseMacro);
  return profile;
}

// The document text (as queryProfile answers it) as a model; null when it is not ours.
export function parseDocument(text) {
  const xml = new DOMParser().parseFromString(text, 'application/xml');
  const conf = xml.documentElement;
  if (!conf || conf.nodeName !== 'conf' || xml.querySelector('parsererror')) return null;
  const modes = [...conf.querySelectorAll(':scope > modeSetting > modes > mode')].map((node) => ({
    index: node.getAttribute('index') || '',
    name: node.getAttribute('name') || '',
    bindingProcess: node.getAttribute('bindingProcess') || '',
    isDefault: boolAttr(node, 'default'),
  })).filter((mode) => mode.index);
  if (!modes.length || !conf.querySelector(':scope > profiles') || !conf.querySelector(':scope > systemSetting')) return null;
  const profileNodes = [...conf.querySelectorAll(':scope > profiles > profile')];
  const profiles = modes.map((mode) => {
    const node = profileNodes.find((n) => n.getAttribute('mode') === mode.index);
    return node ? parseProfile(node, mode.index) : defaultProfile(mode.index);
  });
  const mouseNode = conf.querySelector(':scope > systemSetting > mouse');
  const mouse = {
    speed: numberAttr(mouseNode, 'speed', 10),
    scrollLines: numberAttr(mouseNode, 'scrollLines', 3),
    doubleClick: numberAttr(mouseNode, 'doubleClick', 4),
  };
  const missingProfiles = modes.filter((m) => !profileNodes.some((n) => n.getAttribute('mode') === m.index));
  return { modes, profiles, mouse, missingProfiles: missingProfiles.map((m) => m.index) };
}

export function modesXml(modes) {
  return modes.map((m) => element('mode', {
    index: m.index, name: m.name, bindingProcess: m.bindingProcess, default: m.isDefault ? 'true' : 'false',
  })).join('');
}

export function profileXml(profile) {
  const l = profile.lighting;
  const p = profile.performance;
  const keys = profile.keys.map((k) => element('key', {
    code: k.code, ext: k.ext, action: k.action,
    ...(k.action === 'key' ? { target: k.target, targetExt: k.targetExt } : {}),
    ...(k.action === 'macro' ? { slot: k.slot } : {}),
  })).join('');
  const macros = profile.macros.map((m) => element('macro', {
    slot: m.slot, name: m.name, repeat: m.repeat, delays: m.delays, fixedDelay: m.fixedDelay,
  }, m.steps.map((s) => element('step', s.type === 'delay' ? { type: 'delay', ms: s.ms } : { type: s.type, code: s.code, ext: s.ext })).join(''))).join('');
  return element('lighting', { effect: l.effect, brightness: l.brightness, speed: l.speed, color: l.color })
    + element('performance', { pollingRate: p.pollingRate, ...Object.fromEntries(TOGGLES.map((n) => [n, !!p[n]])) })
    + element('keys', {}, keys) + element('macros', {}, macros);
}

export function mouseXml(mouse) {
  return element('mouse', { speed: mouse.speed, scrollLines: mouse.scrollLines, doubleClick: mouse.doubleClick });
}

const saveSoon = debounce(() => request('savexml').catch(() => {}), SAVE_DELAY_MS);

function rewrite(xpath, subTree) {
  return request('modifyProfileEx', { filePath: FILE, xpath, subTreeString: subTree }).then((answer) => {
    saveSoon();
    return answer;
  });
}

async function queryDocument() {
  return request('queryProfile', { filePath: FILE, xpath: '/conf' });
}

// Reads the document; a missing or foreign one is replaced by the shipped default first.
export async function loadDocument() {
  let model = parseDocument(await queryDocument().catch(() => ''));
  if (!model) {
    await request('resetProfile', { srcFilePath: DEFAULT_FILE, desFilePath: FILE });
    model = parseDocument(await queryDocument());
    saveSoon();
  }
  if (!model) throw new Error('the profile document cannot be read');
  for (const mode of model.missingProfiles) {
    await request('modifyAddProfile', { filePath: FILE, xpath: '/conf/profiles', addNodeName: 'profile', attribute: 'mode', attributeValue: mode });
    await saveProfile(model.profiles.find((p) => p.mode === mode));
  }
  return model;
}

export function saveModes(modes) {
  return rewrite('/conf/modeSetting/modes', modesXml(modes));
}

export function saveProfile(profile) {
  return rewrite(`/conf/profiles/profile[@mode='${profile.mode}']`, profileXml(profile));
}

export function saveMouse(mouse) {
  return rewrite('/conf/systemSetting', mouseXml(mouse));
}

const profileXpath = (mode) => `/conf/profiles/profile[@mode='${mode}']`;

// A mode's profile element as the document holds it now (the text an undo puts back).
export function profileText(mode) {
  return request('queryProfile', { filePath: FILE, xpath: profileXpath(mode) });
}

// Puts a profile element's text from profileText back in place and returns it as a model.
export async function restoreProfileText(mode, text) {
  const node = new DOMParser().parseFromString(text, 'application/xml').documentElement;
  if (!node || node.nodeName !== 'profile') throw new Error('the earlier profile cannot be read');
  const open = text.indexOf('>');
  const close = text.lastIndexOf('</profile>');
  const children = text[open - 1] === '/' || close < 0 ? '' : text.slice(open + 1, close);
  await rewrite(profileXpath(mode), children);
  return parseProfile(node, mode);
}

export function exportProfile(mode, path) {
  return request('saveXmlAs', { srcFilePath: FILE, desFilePath: path, xpath: `/conf/profiles/profile[@mode='${mode}']` });
}

export async function importProfile(mode, path) {
  await request('modifyReplaceProfileEx', {
    srcFilePath: path, desFilePath: FILE, srcXpath: '/profile', desXpath: `/conf/profiles/profile[@mode='${mode}']`,
  });
  saveSoon();
}
