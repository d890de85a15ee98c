// The profile document's safety net on screen: the notice after the page repaired the document
// (what happened, and that the original is kept), the error with a Retry button when the
// document cannot be read, the offer of changes that could not be saved when the program
// ended, and the History card of the Modes & profiles view with one-click restore.

import { state, emit, listen } from '../state.js';
import { t, onLanguageChange } from '../i18n.js';
import { el, replaceChildren, toast, reportError } from '../ui.js';
import { loadDocument } from '../profiles.js';
import { listVersions, restoreVersion } from '../history.js';
import { applyProfile } from '../keyboard.js';

const card = el('div', { class: 'card history-card', id: 'history' });
let versions = null;
let loading = null;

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

function timeText(date) {
  const today = new Date().toDateString() === date.toDateString();
  const time = date.toLocaleTimeString([], { hour: '2-digit', minute: '2-digit', second: '2-digit', hour12: false });
  return today ? time : `${date.toLocaleDateString()} ${time}`;
}

// The page repaired the document: what happened and where the original is.
export function showRecoveryNotice(recovery) {
  if (!recovery) return;
  const node = notice('document-notice', 'warning',
    `${t(`history.recovered.${recovery.kind}`)} ${t('history.originalKept', { version: recovery.version })}`,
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

async function restore(entry) {
  try {
    await restoreVersion(entry.version);
    state.doc = await loadDocument();
    emit('document');
    toast(t('history.restored', { time: timeText(entry.time) }));
    const active = state.doc.profiles.find((p) => p.mode === state.activeMode);
    if (active) await applyProfile(active).catch(reportError);
  } catch (error) {
    reportError(error);
  }
  refresh();
}

function changeText(change) {
  return t(`history.change.${change.key}`, { mode: change.mode, name: change.name });
}

function row(entry, index) {
  const what = entry.unsaved ? t('history.unsaved')
    : entry.changes.slice(0, 3).map(changeText).join(', ') + (entry.changes.length > 3 ? ' …' : '');
  return el('li', { class: 'history-entry', dataset: { version: entry.version } },
    el('span', { class: 'history-time' }, timeText(entry.time)),
    el('span', { class: 'history-what' }, what),
    el('button', { type: 'button', class: 'secondary', id: `history-restore-${index}`, onclick: () => restore(entry) },
      t('history.restore')));
}

function render() {
  const list = versions && versions.entries;
  replaceChildren(card, el('h2', {}, t('history.title')),
    el('p', { class: 'hint' }, t('history.hint')),
    !list ? el('p', { class: 'hint' }, t(versions === null && loading ? 'history.loading' : 'history.unavailable'))
      : !list.length ? el('p', { class: 'hint' }, t('history.empty'))
        : el('ol', { class: 'history-list', id: 'history-list' }, list.map(row)));
}

// Lists the versions again (after saves, a restore, when the view is shown).
export function refresh() {
  const run = (async () => {
    versions = await listVersions(state.doc).catch(() => null);
  })();
  loading = run;
  render();
  return run.then(() => {
    if (loading === run) loading = null;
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
  // Listed again whenever the Modes & profiles view comes into sight.
  const view = document.getElementById('view-modes');
  if (view) new MutationObserver(() => { if (!view.hidden) refresh(); }).observe(view, { attributes: true, attributeFilter: ['hidden'] });
}
