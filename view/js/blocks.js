// The keyboard's property blocks and macro memory: byte layouts and their conversions.
// view/README.md describes each layout; these functions are the only place that knows them.

export const PROP = Object.freeze({ LIGHTING: 1, PERFORMANCE: 2, REMAP: 3, MACRO_DIRECTORY: 4 });
export const PROP_SIZE = Object.freeze({ 1: 8, 2: 4, 3: 256, 4: 64 });

export const EFFECTS = ['off', 'static', 'breathing', 'wave', 'reactive', 'spectrum'];
export const POLLING_RATES = [125, 250, 500, 1000];
export const TOGGLES = ['winLock', 'altTabLock', 'altF4Lock', 'capsLockOff'];
export const REMAP_ENTRIES = 64;
export const REMAP_ACTIONS = { key: 1, macro: 2, disabled: 3 };

// Macros live in one area of the keyboard's memory, listed by the directory block.
export const MACRO_AREA = Object.freeze({ base: 0x1000, size: 0x2000 });
export const MACRO_SLOTS = 16;
export const MACRO_MAGIC = 0x4d;
export const MACRO_MAX_STEPS = 255;
export const MACRO_REPEAT = ['once', 'whileHeld', 'toggle'];
const STEP = { down: 1, up: 2, delay: 3 };
const MAX_DELAY = 0xffffff;

const clamp = (value, low, high) => Math.min(high, Math.max(low, Math.round(Number(value) || 0)));

// "0x01,0xab" <-> [1, 171]
export function byteListText(bytes) {
  return bytes.map((b) => '0x' + (b & 0xff).toString(16).padStart(2, '0')).join(',');
}

export function parseByteList(text) {
  if (!text) return [];
  return text.split(',').map((item) => parseInt(item, 16) & 0xff);
}

export function hexAddress(address) {
  return '0x' + address.toString(16).padStart(4, '0');
}

function padded(bytes, size) {
  const block = new Array(size).fill(0);
  bytes.slice(0, size).forEach((b, i) => { block[i] = b & 0xff; });
  return block;
}

export function colorBytes(color) {
  const match = /^#?([0-9a-f]{6})$/i.exec(color || '');
  const value = match ? parseInt(match[1], 16) : 0;
  return [(value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff];
}

// Lighting: effect, brightness 0-100, speed 1-5, red, green, blue, two reserved bytes.
export function encodeLighting(lighting) {
  const effect = Math.max(0, EFFECTS.indexOf(lighting.effect));
  return padded([effect, clamp(lighting.brightness, 0, 100), clamp(lighting.speed, 1, 5),
    ...colorBytes(lighting.color)], PROP_SIZE[PROP.LIGHTING]);
}

// Performance: polling-rate code (125/250/500/1000 Hz = 0-3), toggle bits, two reserved bytes.
export function encodePerformance(performance) {
  const rate = Math.max(0, POLLING_RATES.indexOf(Number(performance.pollingRate)));
  const flags = TOGGLES.reduce((bits, name, bit) => bits | (performance[name] ? 1 << bit : 0), 0);
  return padded([rate, flags], PROP_SIZE[PROP.PERFORMANCE]);
}

// Remap table: 64 entries of source scan code, source extended flag, action, value
// (key: target scan code with bit 7 for extended keys; macro: slot 1-16; disabled: 0).
// An entry whose action is 0 ends the table.
export function encodeRemap(keys) {
  const bytes = [];
  keys.slice(0, REMAP_ENTRIES).forEach((key) => {
    const action = REMAP_ACTIONS[key.action] || 0;
    if (!action) return;
    const value = key.action === 'key' ? (key.target & 0x7f) | (key.targetExt ? 0x80 : 0)
      : key.action === 'macro' ? key.slot : 0;
    bytes.push(key.code & 0xff, key.ext ? 1 : 0, action, value & 0xff);
  });
  return padded(bytes, PROP_SIZE[PROP.REMAP]);
}

// Macro directory: one 4-byte entry per slot 1-16, address and length little-endian;
// length 0 marks an empty slot.
export function encodeDirectory(entries) {
  const bytes = new Array(PROP_SIZE[PROP.MACRO_DIRECTORY]).fill(0);
  entries.forEach(({ slot, address, length }) => {
    if (slot < 1 || slot > MACRO_SLOTS) return;
    const at = (slot - 1) * 4;
    bytes[at] = address & 0xff; bytes[at + 1] = (address >> 8) & 0xff;
    bytes[at + 2] = length & 0xff; bytes[at + 3] = (length >> 8) & 0xff;
  });
  return bytes;
}

export function decodeDirectory(bytes) {
  const entries = [];
  for (let slot = 1; slot <= MACRO_SLOTS; ++slot) {
    const at = (slot - 1) * 4;
    const address = (bytes[at] || 0) | ((bytes[at + 1] || 0) << 8);
    const length = (bytes[at + 2] || 0) | ((bytes[at + 3] || 0) << 8);
    const inArea = address >= MACRO_AREA.base && address + length <= MACRO_AREA.base + MACRO_AREA.size;
    if (length > 0 && inArea) entries.push({ slot, address, length });
  }
  return entries;
}

// The steps a macro plays: recorded delays kept, all set to one value, or left out.
export function effectiveSteps(macro) {
  if (macro.delays === 'none') return macro.steps.filter((step) => step.type !== 'delay');
  if (macro.delays === 'fixed') {
    return macro.steps.map((step) => (step.type === 'delay' ? { type: 'delay', ms: clamp(macro.fixedDelay, 0, MAX_DELAY) } : step));
  }
  return macro.steps;
}

// Macro in memory: magic, step count, repeat mode, reserved; then 4 bytes a step:
// key down/up (1/2), scan code, extended flag, 0; or delay (3) and 24-bit milliseconds.
export function encodeMacro(macro) {
  const steps = effectiveSteps(macro);
  if (steps.length > MACRO_MAX_STEPS) throw new RangeError('too many steps');
  const bytes = [MACRO_MAGIC, steps.length, Math.max(0, MACRO_REPEAT.indexOf(macro.repeat)), 0];
  steps.forEach((step) => {
    if (step.type === 'delay') {
      const ms = clamp(step.ms, 0, MAX_DELAY);
      bytes.push(STEP.delay, ms & 0xff, (ms >> 8) & 0xff, (ms >> 16) & 0xff);
    } else {
      bytes.push(STEP[step.type], step.code & 0xff, step.ext ? 1 : 0, 0);
    }
  });
  return bytes;
}

// Where a macro of `length` bytes fits, leaving out the slot being rewritten; null when full.
export function findFreeAddress(directory, length, exceptSlot) {
  const taken = directory.filter((e) => e.slot !== exceptSlot).sort((a, b) => a.address - b.address);
  let address = MACRO_AREA.base;
  for (const entry of taken) {
    if (entry.address - address >= length) return address;
    address = Math.max(address, entry.address + entry.length);
  }
  return MACRO_AREA.base + MACRO_AREA.size - address >= length ? address : null;
}

export function bytesUsed(directory, exceptSlot) {
  return directory.filter((e) => e.slot !== exceptSlot).reduce((sum, e) => sum + e.length, 0);
}
