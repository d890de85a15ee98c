// The page's profile document view/xml/configuration.xml: modes with their program bindings,
// one profile per mode, and the mouse settings last applied. Read as a whole with queryProfile,
// written in parts with modifyProfileEx (each part is an element whose children are rewritten),
// saved to disk with savexml, exported and imported as .pfd files.
//
// modifyProfile is never used: native code resets the system double-click time with every
// such request.

import { request, BridgeError } from './bridge.js';
import { EFFECTS, POLLING_RATES, TOGGLES, MACRO_REPEAT } from './blocks.js';
import { debounce } from './ui.js';
import { save, write } from './saving.js';
import { dropInvalidCharacters, closeCutOffText, parseXml } from './recovery.js';

export const FILE = 'view/xml/configuration.xml';
export const DEFAULT_FILE = 'view/xml/configuration.default.xml';
const SAVE_DELAY_MS = 300;
const quiet = { report: false }; // for requests whose failures the caller reports itself

const numberAttr = (node, name, fallback) => {
  const value = parseInt(node && node.getAttribute(name), 10);
  return Number.isFinite(value) ? value : fallback;
};
const boolAttr = (node, name) => !!node && node.getAttribute(name) === 'true';
const oneOf = (value, choices, fallback) => (choices.includes(value) ? value : fallback);

// Characters XML cannot hold (control characters) are dropped: written, they would make the
// document unreadable for the page.
export function escapeXml(text) {
  return dropInvalidCharacters(text).replace(/[<>&"']/g, (c) => ({ '<': '&lt;', '>': '&gt;', '&': '&amp;', '"': '&quot;', "'": '&apos;' }[c]));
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

const PARTS = ['modeSetting', 'profiles', 'systemSetting'];

function readModes(conf) {
  return [...conf.querySelectorAll(':scope > modeSetting > modes > mode')].map((node) => ({
    index: node.getAttribute('index') || '',
    name: node.getAttribute('name') || '',
    bindingProcess: node.getAttribute('bindingProcess') || '',
    isDefault: boolAttr(node, 'default'),
  })).filter((mode) => mode.index);
}

// The model of a <conf> element, with defaults where parts are missing (`fallbackModes` when
// it has no modes). `missingParts` names the parts it lacks, `missingProfiles` the modes
// without a profile.
export function readConf(conf, fallbackModes = []) {
  const ownModes = readModes(conf);
  const modes = ownModes.length ? ownModes : fallbackModes.map((mode) => ({ ...mode }));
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
  const missingParts = PARTS.filter((part) => !conf.querySelector(`:scope > ${part}`));
  if (!ownModes.length && !missingParts.includes('modeSetting')) missingParts.unshift('modeSetting');
  const missingProfiles = modes.filter((m) => !profileNodes.some((n) => n.getAttribute('mode') === m.index));
  return { modes, profiles, mouse, missingParts, missingProfiles: missingProfiles.map((m) => m.index) };
}

// The document text (as queryProfile answers it) as a model; null when it is not ours whole.
export function parseDocument(text) {
  const xml = new DOMParser().parseFromString(text, 'application/xml');
  const conf = xml.documentElement;
  if (!conf || conf.nodeName !== 'conf' || xml.querySelector('parsererror')) return null;
  const model = readConf(conf);
  return model.missingParts.length ? null : model;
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

// A save that cannot write is announced by saving.js (the page shows it with Retry); the edit
// stays in native code's cache and goes out with the next save that succeeds.
const saveSoon = debounce(() => save(FILE).catch(() => {}), SAVE_DELAY_MS);

function rewrite(xpath, subTree) {
  return request('modifyProfileEx', { filePath: FILE, xpath, subTreeString: subTree }).then((answer) => {
    saveSoon();
    return answer;
  });
}

// Adds an empty element `name` below `xpath`.
function addElement(xpath, name, attribute = '', attributeValue = '') {
  return request('modifyAddProfile', { filePath: FILE, xpath, addNodeName: name, attribute, attributeValue });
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

// A failed write is announced by saving.js with its reason (the page shows it).
export function exportProfile(mode, path) {
  return write('saveXmlAs', { srcFilePath: FILE, desFilePath: path, xpath: `/conf/profiles/profile[@mode='${mode}']` }, path);
}

// Answered with a failure when the file is no exported profile (nothing is imported then).
export async function importProfile(mode, path) {
  await request('modifyReplaceProfileEx', {
    srcFilePath: path, desFilePath: FILE, srcXpath: '/profile', desXpath: `/conf/profiles/profile[@mode='${mode}']`,
  }, quiet);
  saveSoon();
}

// ---- reading the document -----------------------------------------------------------------
//
// The document is never given up: a read that fails or gets no answer is tried again, and when
// it still fails the page says so and offers to try again (DocumentError). A document the page
// cannot take whole is first kept byte for byte in its history, then repaired:
//   'older'      a <conf> without some of its parts: they are added with defaults
//   'characters' characters XML cannot hold: the parts are written again without them
//   'cutOff'     a document native code cannot parse: what can be read before the cut is
//                written into the shipped default
//   'foreign'    another root: the shipped default takes its place
//   'missing'    no file at all: it is created from the shipped default
// The model then carries `recovery` = { kind, version } (the kept version's name; none for a
// missing file).

const READ_TRIES = 3;
const RETRY_PAUSE_MS = 400;

export class DocumentError extends Error {
  constructor(reason, text) {
    super(text);
    this.reason = reason; // 'unanswered' | 'notKept' | 'unreadable' | 'notCreated'
    this.text = text;
  }
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function queryDocument(file = FILE, options = quiet) {
  return request('queryProfile', { filePath: file, xpath: '/conf' }, options);
}

// The history of the document, or null when the program does not answer.
export async function documentHistory() {
  try {
    return JSON.parse(await request('listProfileHistory', { filePath: FILE }, quiet));
  } catch (error) {
    return null;
  }
}

// { text } once a read was answered; { unparsable } when every try was answered with a failure
// (native code cannot parse the file); { missing } when there is no file.
async function readDocumentText() {
  let lastError = null;
  for (let attempt = 0; attempt < READ_TRIES; attempt += 1) {
    if (attempt) await pause(RETRY_PAUSE_MS);
    try {
      return { text: await queryDocument() };
    } catch (error) {
      lastError = error;
      // An unopenable file gets no answer at all: a missing one is not waited for again.
      if (error instanceof BridgeError && error.kind === 'timeout') {
        const history = await documentHistory();
        if (history && history.document === null) return { missing: true };
      }
    }
  }
  if (lastError instanceof BridgeError && lastError.kind === 'failure') return { unparsable: true };
  throw new DocumentError('unanswered', lastError && (lastError.text || lastError.message));
}

async function keepOriginal() {
  try {
    return await request('keepProfileHistory', { filePath: FILE }, quiet);
  } catch (error) {
    throw new DocumentError('notKept', error.text || error.message);
  }
}

async function defaultModel() {
  const model = parseDocument(await queryDocument(DEFAULT_FILE));
  if (!model) throw new DocumentError('unreadable', DEFAULT_FILE);
  return model;
}

async function addMissingParts(model, defaults) {
  if (model.missingParts.includes('modeSetting')) {
    await request('modifyRemoveProfile', { filePath: FILE, xpath: '/conf/modeSetting' });
    await addElement('/conf', 'modeSetting');
    await addElement('/conf/modeSetting', 'modes');
  }
  if (model.missingParts.includes('profiles')) await addElement('/conf', 'profiles');
  if (model.missingParts.includes('systemSetting')) {
    await addElement('/conf', 'systemSetting');
    model.mouse = { ...defaults.mouse };
  }
}

// Writes every part of the model into the document, adding the profiles it lacks.
async function writeModel(model, present) {
  await saveModes(model.modes);
  for (const profile of model.profiles) {
    if (!present.includes(profile.mode)) {
      await addElement('/conf/profiles', 'profile', 'mode', profile.mode);
    }
    await saveProfile(profile);
  }
  await saveMouse(model.mouse);
}

// What the kept text of a document native code cannot parse still tells: the model of the
// part before the cut, or null.
async function salvage(version, defaults) {
  try {
    const text = await request('queryProfileHistory', { filePath: FILE, version }, quiet);
    const conf = parseXml(closeCutOffText(text));
    if (!conf || conf.nodeName !== 'conf') return null;
    const model = readConf(conf, defaults.modes);
    return model.modes.length ? model : null;
  } catch (error) {
    return null;
  }
}

// Repairs the document as `kind` says, after keeping the original.
async function repair(kind, conf) {
  const version = await keepOriginal();
  const defaults = await defaultModel();
  if (kind === 'older' || kind === 'characters') {
    const model = readConf(conf, defaults.modes);
    const present = model.modes.map((m) => m.index).filter((index) => !model.missingProfiles.includes(index));
    await addMissingParts(model, defaults);
    await writeModel(model, present);
  } else {
    const salvaged = kind === 'cutOff' ? await salvage(version, defaults) : null;
    await request('resetProfile', { srcFilePath: DEFAULT_FILE, desFilePath: FILE });
    if (salvaged) await writeModel(salvaged, defaults.modes.map((m) => m.index));
  }
  // The repaired text is in the cache and the original in the history: a failed write is shown
  // with Retry and does not stop the page.
  await save(FILE).catch(() => {});
  return version;
}

function classify(text) {
  const conf = parseXml(text);
  if (!conf || conf.nodeName !== 'conf') return { kind: 'foreign' };
  if (readConf(conf).missingParts.length) return { kind: 'older', conf };
  if (dropInvalidCharacters(text) !== text) return { kind: 'characters', conf };
  return { kind: null, conf };
}

// A missing document is made from the shipped default (native code creates the file).
async function createFromDefault() {
  try {
    await request('resetProfile', { srcFilePath: DEFAULT_FILE, desFilePath: FILE }, quiet);
  } catch (error) {
    throw new DocumentError('notCreated', error.text || error.message);
  }
  await save(FILE).catch(() => {});
}

// Reads the document (see above). Throws DocumentError when it cannot be read or kept.
export async function loadDocument() {
  // A missing file is never answered by queryProfile: the history says so at once.
  const history = await documentHistory();
  const read = history && history.document === null ? { missing: true } : await readDocumentText();
  let recovery = null;
  if (read.missing) {
    await createFromDefault();
    recovery = { kind: 'missing' };
  } else {
    const { kind, conf } = read.unparsable ? { kind: 'cutOff' } : classify(read.text);
    if (kind) recovery = { kind, version: await repair(kind, conf) };
  }
  const model = parseDocument(await queryDocument(FILE, {}));
  if (!model) throw new DocumentError('unreadable', FILE);
  for (const mode of model.missingProfiles) {
    await addElement('/conf/profiles', 'profile', 'mode', mode);
    await saveProfile(model.profiles.find((p) => p.mode === mode));
  }
  model.recovery = recovery;
  return model;
}
