export default {
  'nav.keys': 'Keys',
  'nav.lacking': 'Only in some',
  'nav.english': 'Only English',
};
