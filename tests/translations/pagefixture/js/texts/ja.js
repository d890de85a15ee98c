export default {
  'nav.keys': 'x',
};
