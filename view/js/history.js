// The kept versions of the profile document (native code keeps the version every save
// replaces, one per burst of quick saves, never one identical to the newest): the list, what
// changed at each step in a few words, what a restore would change, and restoring one. A
// restore is a save too, so the version it replaces is listed and can be restored in turn
// (that is the restore's Undo).

import { request } from './bridge.js';
import { FILE, readConf, documentHistory } from './profiles.js';
import { parseXml } from './recovery.js';
import { writeRequest } from './saving.js';

const texts = new Map(); // version name -> its model, or null when it cannot be read

async function versionModel(version) {
  if (!texts.has(version)) {
    let model = null;
    try {
      const conf = parseXml(await request('queryProfileHistory', { filePath: FILE, version }, { report: false }));
      model = conf && conf.nodeName === 'conf' ? readConf(conf) : null;
    } catch (error) {
      model = null;
    }
    texts.set(version, model);
  }
  return texts.get(version);
}

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

// What changed from `before` to `after`, as change items: { key, mode?, name? } for the texts
// of history.change.*.
export function describeChange(before, after) {
  if (!before || !after) return [{ key: 'unreadable' }];
  const changes = [];
  const modeIndexes = [...new Set([...before.modes, ...after.modes].map((m) => m.index))];
  for (const index of modeIndexes) {
    const a = before.modes.find((m) => m.index === index);
    const b = after.modes.find((m) => m.index === index);
    if (!a || !b) {
      changes.push({ key: a ? 'modeRemoved' : 'modeAdded', mode: index });
      continue;
    }
    if (a.name !== b.name) changes.push({ key: 'modeName', mode: index });
    if (a.bindingProcess !== b.bindingProcess) changes.push({ key: 'binding', mode: index });
    if (a.isDefault !== b.isDefault && b.isDefault) changes.push({ key: 'userMode', mode: index });
    const p = before.profiles.find((x) => x.mode === index);
    const q = after.profiles.find((x) => x.mode === index);
    if (!p || !q) continue;
    ['lighting', 'performance', 'keys'].forEach((part) => {
      if (!same(p[part], q[part])) changes.push({ key: part, mode: index });
    });
    const names = [...new Set([...p.macros, ...q.macros].map((m) => m.slot))];
    names.forEach((slot) => {
      const m = p.macros.find((x) => x.slot === slot);
      const n = q.macros.find((x) => x.slot === slot);
      if (!same(m, n)) changes.push({ key: 'macro', mode: index, name: (n || m).name || String(slot) });
    });
  }
  if (!same(before.mouse, after.mouse)) changes.push({ key: 'mouse' });
  // Versions that differ only in what the page does not show (the file's layout, attributes
  // of another program) are still versions; they are never called "no change".
  return changes.length ? changes : [{ key: 'layout' }];
}

const keyOf = (key) => `${key.code}:${key.ext ? 1 : 0}`;

// What a restore does to the document now: the items the current document has and the version
// lacks ('removes'), those the version brings back ('adds') and those it sets otherwise
// ('changes'). Items: { key: 'mapping', mode, mapping, profile } for one remapped key,
// { key: 'macro', mode, name }, or a change item of describeChange.
export function describeRestore(current, version) {
  const result = { removes: [], adds: [], changes: [] };
  if (!current || !version) {
    result.changes.push({ key: 'unreadable' });
    return result;
  }
  const modes = [...new Set([...current.modes, ...version.modes].map((m) => m.index))];
  // The modes and their bindings first, then what each profile holds.
  for (const mode of modes) {
    const now = current.modes.find((m) => m.index === mode);
    const then = version.modes.find((m) => m.index === mode);
    if (!now || !then) {
      (now ? result.removes : result.adds).push({ key: 'mode', mode });
      continue;
    }
    if (now.bindingProcess !== then.bindingProcess) {
      const item = { key: 'binding', mode };
      if (!then.bindingProcess) result.removes.push(item);
      else if (!now.bindingProcess) result.adds.push(item);
      else result.changes.push(item);
    }
    if (now.name !== then.name) result.changes.push({ key: 'modeName', mode });
    if (now.isDefault !== then.isDefault && then.isDefault) result.changes.push({ key: 'userMode', mode });
  }
  for (const mode of modes) {
    const p = current.profiles.find((x) => x.mode === mode);
    const q = version.profiles.find((x) => x.mode === mode);
    if (!p || !q) continue;
    ['lighting', 'performance'].forEach((part) => {
      if (!same(p[part], q[part])) result.changes.push({ key: part, mode });
    });
    compareItems(p.keys, q.keys, keyOf, (mapping, profile) => ({ key: 'mapping', mode, mapping, profile }), p, q, result);
    compareItems(p.macros, q.macros, (m) => m.slot, (macro) => ({ key: 'macro', mode, name: macro.name || String(macro.slot) }), p, q, result);
  }
  if (!same(current.mouse, version.mouse)) result.changes.push({ key: 'mouse' });
  return result;
}

function compareItems(now, then, id, item, p, q, result) {
  const ids = [...new Set([...now, ...then].map(id))];
  for (const one of ids) {
    const a = now.find((x) => id(x) === one);
    const b = then.find((x) => id(x) === one);
    if (!b) result.removes.push(item(a, p));
    else if (!a) result.adds.push(item(b, q));
    else if (!same(a, b)) result.changes.push(item(b, q));
  }
}

export const restoreChangesNothing = (r) => !r.removes.length && !r.adds.length && !r.changes.length;

// The model of a kept version, or null when it cannot be read.
export function versionOf(version) {
  return versionModel(version);
}

// The kept versions, newest first: { version, time (Date), size, unsaved, changes }. A saved
// version's changes say what the save that replaced it changed; `current` is the model of the
// document now.
export async function listVersions(current) {
  const history = await documentHistory();
  if (!history) return null;
  const saved = history.versions.filter((v) => !v.unsaved);
  const entries = [];
  let after = current;
  for (const version of saved) {
    const model = await versionModel(version.version);
    entries.push({ ...version, time: new Date(version.time), changes: describeChange(model, after) });
    after = model;
  }
  const unsaved = history.versions.filter((v) => v.unsaved).map((v) => ({ ...v, time: new Date(v.time), changes: [] }));
  return { document: history.document, entries: [...entries, ...unsaved].sort((a, b) => b.time - a.time) };
}

// Puts a version back: { restored, kept } where `kept` is the version holding the document as
// it was just before (restoring it undoes this restore; null when native code does not say).
// A failure carries `failure` ({ reason, error }) from saving.js.
export async function restoreVersion(version) {
  const answer = await writeRequest('restoreProfileHistory', { filePath: FILE, version });
  try {
    const parsed = JSON.parse(answer);
    return { restored: parsed.restored || version, kept: typeof parsed.kept === 'string' && parsed.kept ? parsed.kept : null };
  } catch (error) {
    return { restored: version, kept: null };
  }
}
