// The kept versions of the profile document (native code keeps the version every save
// replaces): the list, what changed at each step in a few words, and restoring one. A restore
// is a save too, so the version it replaces is listed and can be restored in turn.

import { request } from './bridge.js';
import { FILE, readConf, documentHistory } from './profiles.js';
import { parseXml } from './recovery.js';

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
  return changes.length ? changes : [{ key: 'none' }];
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

export function restoreVersion(version) {
  return request('restoreProfileHistory', { filePath: FILE, version });
}
