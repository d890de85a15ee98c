export default {
  'nav.keys': 'x',
  'nav.lacking': 'x',
};
