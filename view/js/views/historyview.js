// The profile document's safety net on screen: the notice after the page repaired the document
// (what happened, and that the original is kept), the error with a Retry button when the
// document cannot be read, the offer of changes that could not be saved when the program
// ended, and the History card of the Modes & profiles view: restore after a preview of what it
// changes, with Undo.

import { state, emit, listen } from '../state.js';
import { t, onLanguageChange, currentLanguage, htmlLang } from '../i18n.js';
import { el, replaceChildren, toast, reportError } from '../ui.js';
import { on } from '../bridge.js';
import { keyName } from '../keymap.js';
import { FILE, loadDocument } from '../profiles.js';
import { listVersions, restoreVersion, versionOf, describeRestore, restoreChangesNothing } from '../history.js';
import { applyProfile } from '../keyboard.js';

const card = el('div', { class: 'card history-card', id: 'history' });
let versions = null;
let loading = null;
let asking = null; // the entry whose restore is being asked about: { version, preview }

function notice(id, kind, text, ...actions) {
  document.getElementById(id)?.remove();
  const node = el('div', { class: `card notice ${kind}`, id, role: kind === 'error' ? 'alert' : 'status' },
    el('p', { class: 'notice-text' }, text),
    el('div', { class: 'actions' }, ...actions,
      el('button', { type: 'button', class: 'secondary', onclick: () => node.remove() }, t('common.dismiss'))));
  document.getElementById('content').prepend(node);
  return node;
}

function showHistory() {
  document.querySelector('#nav [data-view=modes]')?.click();
  card.scrollIntoView?.({ block: 'start' });
}

// The time of a version in the page's language; a version from another day shows its date too.
export function timeText(date, now = new Date()) {
  const lang = htmlLang(currentLanguage());
  const time = date.toLocaleTimeString(lang, { hour: '2-digit', minute: '2-digit', second: '2-digit', hour12: false });
  if (now.toDateString() === date.toDateString()) return time;
  const sameYear = now.getFullYear() === date.getFullYear();
  const day = date.toLocaleDateString(lang, sameYear ? { month: 'short', day: 'numeric' } : { year: 'numeric', month: 'short', day: 'numeric' });
  return `${day} ${time}`;
}

// The page repaired the document (or made it anew): what happened and where the original is.
export function showRecoveryNotice(recovery) {
  if (!recovery) return;
  const kept = recovery.version ? ` ${t('history.originalKept', { version: recovery.version })}` : '';
  const node = notice('document-notice', 'warning', `${t(`history.recovered.${recovery.kind}`)}${kept}`,
    el('button', { type: 'button', class: 'secondary', id: 'document-notice-history', onclick: showHistory }, t('history.show')));
  node.dataset.kind = recovery.kind;
}

// The document could not be read: nothing was changed; Retry runs `retry` again.
export function showDocumentError(error, retry) {
  const reason = error && error.reason ? t(`history.error.${error.reason}`) : String(error && error.message);
  const node = notice('document-error', 'error', t('history.error', { reason }),
    el('button', { type: 'button', id: 'document-retry', onclick: () => { node.remove(); retry(); } }, t('history.retry')));
}

export function clearDocumentError() {
  document.getElementById('document-error')?.remove();
}

// ---- restoring ------------------------------------------------------------------------------

function failureText(key, error) {
  const reason = error && error.failure ? error.failure.reason : 'other';
  return t(key, { reason: t(`save.reason.${reason}`) });
}

// The document as native code holds it now, to the page and the keyboards.
async function reloadDocument() {
  state.doc = await loadDocument();
  emit('document');
  const active = state.doc.profiles.find((p) => p.mode === state.activeMode);
  if (active) await applyProfile(active).catch(reportError);
}

async function undoRestore(kept) {
  try {
    await restoreVersion(kept);
  } catch (error) {
    toast(failureText('history.undoFailed', error), 'error');
    return;
  }
  await reloadDocument().catch(reportError);
  toast(t('history.restoreUndone'));
}

// Puts the entry's version back; the message offers Undo (the version the restore replaced).
async function restore(entry) {
  asking = null;
  let result;
  try {
    result = await restoreVersion(entry.version);
  } catch (error) {
    toast(failureText('history.restoreFailed', error), 'error');
    refresh();
    return;
  }
  await reloadDocument().catch(reportError);
  const undo = result.kept ? { label: t('common.undo'), run: () => undoRestore(result.kept) } : null;
  document.getElementById('restore-toast')?.remove(); // an earlier restore's Undo is not this one's
  toast(t('history.restored', { time: timeText(entry.time) }), 'info', undo).id = 'restore-toast';
}

function changeText(change) {
  return t(`history.change.${change.key}`, { mode: change.mode, name: change.name });
}

function itemText(item) {
  if (item.key === 'mode') return t('history.item.mode', { mode: item.mode });
  if (item.key !== 'mapping') return changeText(item);
  const m = item.mapping;
  let target = t('history.item.disabled');
  if (m.action === 'key') target = keyName(m.target, m.targetExt);
  else if (m.action === 'macro') {
    const macro = item.profile.macros.find((x) => x.slot === m.slot);
    target = macro && macro.name ? macro.name : t('history.item.macroSlot', { slot: m.slot });
  }
  return `${keyName(m.code, m.ext)} → ${target}`;
}

const PREVIEW_ITEMS = 6;

function itemsText(items) {
  const shown = items.slice(0, PREVIEW_ITEMS).map(itemText).join(', ');
  return items.length > PREVIEW_ITEMS ? `${shown} ${t('history.preview.more', { count: items.length - PREVIEW_ITEMS })}` : shown;
}

// What restoring the entry does to the document now, in sentences.
export function previewText(entry, preview) {
  const parts = [t('history.preview.title', { time: timeText(entry.time) })];
  if (restoreChangesNothing(preview)) parts.push(t('history.preview.same'));
  ['removes', 'adds', 'changes'].forEach((group) => {
    if (preview[group].length) parts.push(t(`history.preview.${group}`, { items: itemsText(preview[group]) }));
  });
  return parts.join(' ');
}

// Restore asks first: the preview of what it changes, with Restore and Cancel.
async function ask(entry) {
  const model = await versionOf(entry.version);
  asking = { version: entry.version, entry, preview: describeRestore(state.doc, model) };
  render();
  document.getElementById('history-confirm')?.focus();
}

function previewPanel() {
  const { entry, preview } = asking;
  return el('div', { class: 'history-preview', id: 'history-preview', role: 'group', 'aria-labelledby': 'history-preview-text' },
    el('p', { id: 'history-preview-text' }, previewText(entry, preview)),
    el('div', { class: 'actions' },
      el('button', { type: 'button', class: 'primary', id: 'history-confirm', onclick: () => restore(entry) }, t('history.preview.confirm')),
      el('button', { type: 'button', class: 'secondary', id: 'history-cancel', onclick: () => { asking = null; render(); } },
        t('history.preview.cancel'))));
}

// ---- the list -------------------------------------------------------------------------------

function row(entry, index) {
  const what = entry.unsaved ? t('history.unsaved')
    : entry.changes.slice(0, 3).map(changeText).join(', ') + (entry.changes.length > 3 ? ' …' : '');
  return el('li', { class: 'history-entry', dataset: { version: entry.version } },
    el('div', { class: 'history-line' },
      el('time', { class: 'history-time', datetime: entry.time.toISOString() }, timeText(entry.time)),
      el('span', { class: 'history-what' }, what),
      el('button', { type: 'button', class: 'secondary', id: `history-restore-${index}`, onclick: () => ask(entry).catch(reportError) },
        t('history.restore'))),
    asking && asking.version === entry.version ? previewPanel() : null);
}

function render() {
  const list = versions && versions.entries;
  if (asking && !(list || []).some((entry) => entry.version === asking.version)) asking = null;
  replaceChildren(card, el('h2', {}, t('history.title')),
    el('p', { class: 'hint' }, t('history.hint')),
    !list ? el('p', { class: 'hint' }, t(versions === null && loading ? 'history.loading' : 'history.unavailable'))
      : !list.length ? el('p', { class: 'hint' }, t('history.empty'))
        : el('ol', { class: 'history-list', id: 'history-list' }, list.map(row)));
}

// Lists the versions again (after saves, a restore, when the view is shown, when native code
// kept one). A newer listing always wins over an older one still under way.
export function refresh() {
  const run = listVersions(state.doc).catch(() => null);
  loading = run;
  render();
  return run.then((found) => {
    if (loading !== run) return;
    loading = null;
    versions = found;
    render();
    card.dataset.ready = 'true';
  });
}

// Changes that could not be saved when the program last ended, newer than the document.
export async function offerUnsavedChanges() {
  await refresh();
  const documentTime = versions && versions.document ? new Date(versions.document.time) : null;
  const unsaved = versions && versions.entries.find((e) => e.unsaved && (!documentTime || e.time > documentTime));
  if (!unsaved) return;
  notice('unsaved-notice', 'warning', t('history.unsavedOffer', { time: timeText(unsaved.time) }),
    el('button', { type: 'button', id: 'unsaved-restore', onclick: (event) => { event.target.closest('.notice').remove(); restore(unsaved); } },
      t('history.restore')));
}

// The History card; the Modes & profiles view shows it below the modes.
export function historyCard() {
  return card;
}

export function initHistoryView() {
  render();
  listen('document', () => refresh());
  onLanguageChange(render);
  // Listed again whenever the Modes & profiles view comes into sight, and while it is in
  // sight whenever native code keeps, prunes or restores a version.
  const view = document.getElementById('view-modes');
  if (view) new MutationObserver(() => { if (!view.hidden) refresh(); }).observe(view, { attributes: true, attributeFilter: ['hidden'] });
  on('profileHistoryChanged', (filePath) => {
    if (String(filePath).endsWith(FILE) && view && !view.hidden) refresh();
  });
}
