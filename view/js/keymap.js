// Keys by their hardware scan code (PC/AT set 1) and extended flag, as the keyboard and the
// macro recorder name them, and the layout drawn on the Keys page (positions in key units).

const GAP = null;

// Each row: [label, code, ext, width] entries; GAP entries carry only a width.
const ROWS = [
  [['Esc', 0x01], [GAP, 0, 0, 1], ['F1', 0x3b], ['F2', 0x3c], ['F3', 0x3d], ['F4', 0x3e],
    [GAP, 0, 0, 0.5], ['F5', 0x3f], ['F6', 0x40], ['F7', 0x41], ['F8', 0x42], [GAP, 0, 0, 0.5],
    ['F9', 0x43], ['F10', 0x44], ['F11', 0x57], ['F12', 0x58], [GAP, 0, 0, 0.25],
    ['PrtSc', 0x37, 1], ['ScrLk', 0x46], ['Pause', 0x45]],
  [['`', 0x29], ['1', 0x02], ['2', 0x03], ['3', 0x04], ['4', 0x05], ['5', 0x06], ['6', 0x07],
    ['7', 0x08], ['8', 0x09], ['9', 0x0a], ['0', 0x0b], ['-', 0x0c], ['=', 0x0d],
    ['Backspace', 0x0e, 0, 2], [GAP, 0, 0, 0.25], ['Ins', 0x52, 1], ['Home', 0x47, 1], ['PgUp', 0x49, 1]],
  [['Tab', 0x0f, 0, 1.5], ['Q', 0x10], ['W', 0x11], ['E', 0x12], ['R', 0x13], ['T', 0x14],
    ['Y', 0x15], ['U', 0x16], ['I', 0x17], ['O', 0x18], ['P', 0x19], ['[', 0x1a], [']', 0x1b],
    ['\\', 0x2b, 0, 1.5], [GAP, 0, 0, 0.25], ['Del', 0x53, 1], ['End', 0x4f, 1], ['PgDn', 0x51, 1]],
  [['Caps', 0x3a, 0, 1.75], ['A', 0x1e], ['S', 0x1f], ['D', 0x20], ['F', 0x21], ['G', 0x22],
    ['H', 0x23], ['J', 0x24], ['K', 0x25], ['L', 0x26], [';', 0x27], ["'", 0x28],
    ['Enter', 0x1c, 0, 2.25]],
  [['Shift', 0x2a, 0, 2.25], ['Z', 0x2c], ['X', 0x2d], ['C', 0x2e], ['V', 0x2f], ['B', 0x30],
    ['N', 0x31], ['M', 0x32], [',', 0x33], ['.', 0x34], ['/', 0x35], ['RShift', 0x36, 0, 2.75],
    [GAP, 0, 0, 1.25], ['↑', 0x48, 1]],
  [['Ctrl', 0x1d, 0, 1.25], ['Win', 0x5b, 1, 1.25], ['Alt', 0x38, 0, 1.25], ['Space', 0x39, 0, 6.25],
    ['RAlt', 0x38, 1, 1.25], ['RWin', 0x5c, 1, 1.25], ['Menu', 0x5d, 1, 1.25], ['RCtrl', 0x1d, 1, 1.25],
    [GAP, 0, 0, 0.25], ['←', 0x4b, 1], ['↓', 0x50, 1], ['→', 0x4d, 1]],
];

// Keys the layout does not draw but a recording may hold.
const EXTRA = [['NumLock', 0x45, 1], ['Num /', 0x35, 1], ['Num *', 0x37], ['Num -', 0x4a], ['Num +', 0x4e],
  ['Num Enter', 0x1c, 1], ['Num 7', 0x47], ['Num 8', 0x48], ['Num 9', 0x49], ['Num 4', 0x4b],
  ['Num 5', 0x4c], ['Num 6', 0x4d], ['Num 1', 0x4f], ['Num 2', 0x50], ['Num 3', 0x51],
  ['Num 0', 0x52], ['Num .', 0x53]];

export const keyId = (code, ext) => `${code}:${ext ? 1 : 0}`;

export const LAYOUT = [];
const names = new Map();

ROWS.forEach((row, y) => {
  let x = 0;
  row.forEach(([label, code, ext = 0, width = 1]) => {
    if (label !== GAP) {
      LAYOUT.push({ label, code, ext: ext === 1, x, y, width });
      names.set(keyId(code, ext), label);
    }
    x += width;
  });
});
EXTRA.forEach(([label, code, ext = 0]) => {
  if (!names.has(keyId(code, ext))) names.set(keyId(code, ext), label);
});

export const LAYOUT_WIDTH = Math.max(...LAYOUT.map((key) => key.x + key.width));
export const LAYOUT_HEIGHT = ROWS.length;

export function keyName(code, ext) {
  return names.get(keyId(code, ext)) || `0x${code.toString(16).padStart(2, '0')}${ext ? ' E' : ''}`;
}

// Keys a key can be remapped to: every drawn key, in layout order.
export const TARGET_KEYS = LAYOUT.map(({ label, code, ext }) => ({ label, code, ext }));
