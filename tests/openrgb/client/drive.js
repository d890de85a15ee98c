// Drives the program's OpenRGB SDK server with the published openrgb-sdk client, as OpenRGB's
// own tools and scripts do. Usage: node drive.js PORT describe|static|breathing
// Prints one JSON object with what the client saw; exits 0 when every step answered.
'use strict';
const net = require('net');
const { Client } = require('openrgb-sdk');

const port = Number(process.argv[2]);
const step = process.argv[3];
const giveUp = setTimeout(() => { console.log(JSON.stringify({ error: 'no answer in time' })); process.exit(2); }, 20000);

const summary = (device) => ({
  name: device.name, type: device.type, vendor: device.vendor, serial: device.serial,
  version: device.version, activeMode: device.modes[device.activeMode].name,
  modes: device.modes.map((mode) => mode.name), zones: device.zones.map((zone) => zone.name),
  colors: device.colors, breathing: device.modes.find((mode) => mode.name === 'Breathing'),
});

async function connected(name) {
  const client = new Client(name, port, '127.0.0.1');
  await client.connect(5000);
  return client;
}

// A raw connection that sends bytes and reports whether the server closed it.
function rawSender(bytes) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1', () => socket.write(bytes));
    socket.on('error', () => {});
    socket.on('close', () => resolve(true));
    setTimeout(() => { socket.destroy(); resolve(false); }, 5000);
  });
}

async function main() {
  const result = {};
  const client = await connected('Home Assistant');
  result.protocol = client.protocolVersion;
  result.count = await client.getControllerCount();
  if (step === 'static') {
    await client.updateMode(0, { name: 'Static', brightness: 100, colors: [{ red: 255, green: 0, blue: 0 }] });
  } else if (step === 'breathing') {
    const second = await connected('Second client');
    const header = Buffer.from('ORGB\0\0\0\0\x32\x04\0\0', 'binary');
    const closed = await Promise.all([
      rawSender(Buffer.from('GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n')),
      rawSender(Buffer.concat([header, Buffer.from([0xff, 0xff, 0xff, 0x7f])])),
    ]);
    result.brokenClientsClosed = closed;
    await client.updateMode(0, { name: 'Breathing', speed: 2, brightness: 60, colors: [{ red: 0, green: 0, blue: 255 }] });
    result.secondCount = await second.getControllerCount();
    second.disconnect();
  }
  result.device = summary(await client.getControllerData(0));
  client.disconnect();
  return result;
}

main().then((result) => {
  clearTimeout(giveUp);
  console.log(JSON.stringify(result));
  process.exit(0);
}, (error) => {
  console.log(JSON.stringify({ error: String(error && error.message ? error.message : error) }));
  process.exit(1);
});
