// Writing a profile to the keyboards and reading it back. Device requests run one after the
// other through a queue, so a profile being written is never interleaved with a single change.

import { request } from './bridge.js';
import * as blocks from './blocks.js';
import { state, emit } from './state.js';
import { t } from './i18n.js';

const { PROP, PROP_SIZE, MACRO_AREA } = blocks;
const CLEAN_CHUNK = 2048;
// Notification the keyboard gets after a profile was written: type 1, data = the mode index.
export const NOTIFY_PROFILE_APPLIED = 1;

// What a block that reads back differently is called in the message.
const MISMATCH = {
  [PROP.LIGHTING]: 'keyboard.lightingMismatch', [PROP.PERFORMANCE]: 'keyboard.performanceMismatch',
  [PROP.REMAP]: 'keyboard.remapMismatch', [PROP.MACRO_DIRECTORY]: 'keyboard.directoryMismatch',
};

let queue = Promise.resolve();
// Macro slots of the active profile edited since the keyboards last got them: while any is
// left, the keyboards do not match the profile.
const unwritten = new Set();

function enqueue(task) {
  const run = queue.then(task);
  queue = run.catch(() => {});
  return run;
}

const target = (device) => ({ HardwareID: device.HardwareID, DevicePath: device.DevicePath });

export async function readProp(device, id) {
  const answer = await request('readDevicesProp', { ...target(device), PARAMSIZE: PROP_SIZE[id], PARAMID: id });
  return blocks.parseByteList(answer);
}

async function writeProp(device, id, bytes) {
  await request('writeDevicesProp', {
    ...target(device), PARAMSIZE: bytes.length, PARAMID: id, PARAMDATA: blocks.byteListText(bytes),
  });
}

export async function readMemory(device, address, size) {
  const answer = await request('readByAddr', { ...target(device), PARAMSIZE: size, PARAMADDRESS: blocks.hexAddress(address) });
  return blocks.parseByteList(answer);
}

const sameBytes = (a, b) => a.length === b.length && a.every((value, i) => value === b[i]);

// Writes a block and reads it back; throws when the keyboard keeps something else.
async function writeVerified(device, id, bytes) {
  await writeProp(device, id, bytes);
  const back = await readProp(device, id);
  if (!sameBytes(back, bytes)) throw new Error(t(MISMATCH[id]));
}

async function cleanMacroArea(device) {
  for (let offset = 0; offset < MACRO_AREA.size; offset += CLEAN_CHUNK) {
    await request('cleanMacroByAddr', {
      ...target(device), PARAMSIZE: CLEAN_CHUNK, PARAMADDRESS: blocks.hexAddress(MACRO_AREA.base + offset),
    });
  }
}

// Writes a macro into free memory and reads it back; false (nothing written) when the place
// holds something.
async function tryPlaceMacro(device, address, bytes) {
  const answer = await request('writeMacroByAddr', {
    ...target(device), PARAMSIZE: bytes.length, PARAMADDRESS: blocks.hexAddress(address), PARAMDATA: blocks.byteListText(bytes),
  });
  if (answer !== 'true') return false;
  const back = await readMemory(device, address, bytes.length);
  if (!sameBytes(back, bytes)) throw new Error(t('keyboard.macroMismatch', { address: blocks.hexAddress(address) }));
  return true;
}

// As tryPlaceMacro, but memory in use is an error; returns the address.
async function placeMacro(device, address, bytes) {
  if (!await tryPlaceMacro(device, address, bytes)) throw new Error(t('keyboard.memoryInUse', { address: blocks.hexAddress(address) }));
  return address;
}

async function writeAllMacros(device, macros) {
  await cleanMacroArea(device);
  const directory = [];
  let address = MACRO_AREA.base;
  for (const macro of macros) {
    const bytes = blocks.encodeMacro(macro);
    if (address + bytes.length > MACRO_AREA.base + MACRO_AREA.size) throw new Error(t('keyboard.memoryFull'));
    await placeMacro(device, address, bytes);
    directory.push({ slot: macro.slot, address, length: bytes.length });
    address += bytes.length;
  }
  await writeVerified(device, PROP.MACRO_DIRECTORY, blocks.encodeDirectory(directory));
}

function setSync(syncState, text) {
  state.sync = syncState === 'ok' && unwritten.size ? { state: 'pending', text: 'sync.pending' } : { state: syncState, text };
  emit('sync', state.sync);
}

// The macro editor changed a macro in the profile only; the sync state says so until the
// macro (or the whole profile) is written.
export function macroEdited(slot) {
  unwritten.add(slot);
  if (state.sync.state === 'ok') setSync('ok', 'sync.inSync');
}

// Writes a block only when the keyboard holds something else.
async function writeChanged(device, id, bytes) {
  if (!sameBytes(await readProp(device, id), bytes)) await writeVerified(device, id, bytes);
}

async function clearMacro(device, entry) {
  await request('cleanMacroByAddr', { ...target(device), PARAMSIZE: entry.length, PARAMADDRESS: blocks.hexAddress(entry.address) });
}

// Rewrites only the macros in `stale` (clearing their old copies) and drops the slots in
// `extra`; false when a new copy finds no free place, so the caller lays the area out anew.
async function rewriteMacros(device, directory, stale, extra) {
  let updated = directory.filter((entry) => !extra.includes(entry));
  for (const entry of extra) await clearMacro(device, entry);
  for (const { slot, bytes } of stale) {
    const old = updated.find((entry) => entry.slot === slot);
    if (old) await clearMacro(device, old);
    updated = updated.filter((entry) => entry.slot !== slot);
    const address = blocks.findFreeAddress(updated, bytes.length, slot);
    if (address === null || !await tryPlaceMacro(device, address, bytes)) return false;
    updated.push({ slot, address, length: bytes.length });
  }
  await writeVerified(device, PROP.MACRO_DIRECTORY, blocks.encodeDirectory(updated));
  return true;
}

// Compares each macro with the copy the keyboard holds and writes only those that differ; the
// area stays untouched when none does.
async function syncMacros(device, macros) {
  const directory = blocks.decodeDirectory(await readProp(device, PROP.MACRO_DIRECTORY));
  const wanted = macros.map((macro) => ({ slot: macro.slot, bytes: blocks.encodeMacro(macro) }));
  const stale = [];
  for (const macro of wanted) {
    const held = directory.find((entry) => entry.slot === macro.slot);
    const same = held && held.length === macro.bytes.length
      && sameBytes(await readMemory(device, held.address, held.length), macro.bytes);
    if (!same) stale.push(macro);
  }
  const extra = directory.filter((entry) => !wanted.some((macro) => macro.slot === entry.slot));
  if (!stale.length && !extra.length) return;
  if (!await rewriteMacros(device, directory, stale, extra)) await writeAllMacros(device, macros);
}

// Brings a keyboard to the profile, writing only the blocks and macros it does not hold yet.
async function applyTo(device, profile) {
  await writeChanged(device, PROP.LIGHTING, blocks.encodeLighting(profile.lighting));
  await writeChanged(device, PROP.PERFORMANCE, blocks.encodePerformance(profile.performance));
  await writeChanged(device, PROP.REMAP, blocks.encodeRemap(profile.keys));
  await syncMacros(device, profile.macros);
  await request('notifyDevice', { HardwareID: device.HardwareID, NotifyType: NOTIFY_PROFILE_APPLIED, NotifyData: Number(profile.mode) });
}

// Writes the whole profile to the given keyboards (all connected ones by default).
export function applyProfile(profile, devices = state.devices) {
  return enqueue(async () => {
    if (!devices.length || !profile) return;
    setSync('busy', 'sync.writing');
    try {
      for (const device of devices) await applyTo(device, profile);
      if (devices === state.devices || devices.length === state.devices.length) unwritten.clear();
      setSync('ok', 'sync.inSync');
    } catch (error) {
      setSync('error', 'sync.failed');
      throw error;
    }
  });
}

const SECTION_WRITERS = {
  lighting: (device, profile) => writeVerified(device, PROP.LIGHTING, blocks.encodeLighting(profile.lighting)),
  performance: (device, profile) => writeVerified(device, PROP.PERFORMANCE, blocks.encodePerformance(profile.performance)),
  keys: (device, profile) => writeVerified(device, PROP.REMAP, blocks.encodeRemap(profile.keys)),
};

// Writes one part of the profile (lighting, performance or keys) to every keyboard.
export function applySection(profile, section) {
  return enqueue(async () => {
    if (!state.devices.length) return;
    setSync('busy', 'sync.writing');
    try {
      for (const device of state.devices) await SECTION_WRITERS[section](device, profile);
      setSync('ok', 'sync.inSync');
    } catch (error) {
      setSync('error', 'sync.failed');
      throw error;
    }
  });
}

// Brings every keyboard's macro area to the profile's macros (only what differs is written, a
// slot the profile no longer has is cleared): the sync state then points at nothing unwritten.
export function writeMacros(profile) {
  return enqueue(async () => {
    if (!state.devices.length || !profile) return;
    setSync('busy', 'sync.writing');
    try {
      for (const device of state.devices) await syncMacros(device, profile.macros);
      unwritten.clear();
      setSync('ok', 'sync.inSync');
    } catch (error) {
      setSync('error', 'sync.failed');
      throw error;
    }
  });
}

// The keyboard's macro directory: which slots hold what, and how much memory is free.
export function readDirectory(device) {
  return enqueue(async () => blocks.decodeDirectory(await readProp(device, PROP.MACRO_DIRECTORY)));
}

// Writes one macro into the keyboard's free memory (its old copy cleared first), updates the
// directory and returns the bytes read back from the keyboard.
export function writeMacro(device, macro) {
  return enqueue(async () => {
    const bytes = blocks.encodeMacro(macro);
    const directory = blocks.decodeDirectory(await readProp(device, PROP.MACRO_DIRECTORY));
    const old = directory.find((entry) => entry.slot === macro.slot);
    if (old) await clearMacro(device, old);
    const address = blocks.findFreeAddress(directory, bytes.length, macro.slot);
    if (address === null) throw new Error(t('keyboard.memoryFull'));
    await placeMacro(device, address, bytes);
    const updated = directory.filter((entry) => entry.slot !== macro.slot).concat({ slot: macro.slot, address, length: bytes.length });
    await writeVerified(device, PROP.MACRO_DIRECTORY, blocks.encodeDirectory(updated));
    const back = await readMemory(device, address, bytes.length);
    if (device === state.devices[state.devices.length - 1]) {
      unwritten.delete(macro.slot);
      if (state.sync.state === 'pending') setSync('ok', 'sync.inSync');
    }
    return { address, bytes: back };
  });
}
