// What the user's desktop lets the program do. Wayland sessions limit global shortcuts, key
// recording and the tray; the program says which of them work here, and the page tells the user
// instead of promising what cannot happen.

import { request } from './bridge.js';

// An X11 session's answer: everything works. Kept when the program cannot be asked.
export const desktop = {
  session: 'x11', desktop: 'other', desktopName: '', closesToTray: true, shortcuts: 'everywhere', recording: 'everywhere',
};

export async function loadDesktopSupport() {
  try {
    Object.assign(desktop, JSON.parse(await request('getDesktopSupport', {}, { report: false })));
  } catch (error) {
    // A program without the command runs in an X11 session.
  }
  return desktop;
}

// The command a desktop shortcut runs to open or close the pop-up window.
export const TOGGLE_COMMAND = 'velk --toggle-popup';
