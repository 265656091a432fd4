// What `doorkit web` costs and how fast it passes things on, against a running server
// whose node 1 has its console at CONSOLE (this script plays the door there: a Unix socket
// that draws) and its status in NODE_FILE (written here, whole, then renamed in place).
//   node web_bench.cjs BASE_URL TOKEN NODE_FILE CONSOLE SERVER_PID
// 1. NODE.1 written -> the browsers' node list (median, p95 of 50 changes)
// 2. a screen change on the console -> a browser watching the node (median, p95 of 200)
// 3. the server's wake-ups per second, idle: no browser, then 20 connected and quiet
// 4. the server's CPU with 20 browsers on one paging node (the page's drawing, 7 s)
'use strict';
const fs = require('fs');
const net = require('net');
const path = require('path');
const WebSocket = require(path.join(__dirname, '../../tools/doorkit/web/node_modules/ws'));

const [base, token, nodeFile, consolePath, serverPid] = process.argv.slice(2);
const port = Number(new URL(base).port);
const options = { headers: { Cookie: `doorkit_web_${port}=${token}` }, origin: base };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const ticks = 100;  // USER_HZ

function wakeups(pid) {
  let n = 0;
  for (const t of fs.readdirSync(`/proc/${pid}/task`)) {
    const m = /voluntary_ctxt_switches:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/task/${t}/status`, 'utf8'));
    n += Number(m[1]);
  }
  return n;
}
function cpuTicks(pid) {
  const f = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return Number(f[11]) + Number(f[12]);
}
function stats(ms) {
  const s = [...ms].sort((a, b) => a - b);
  return `median ${s[Math.floor(s.length / 2)].toFixed(2)} ms, p95 ${s[Math.floor(s.length * 0.95) - 1].toFixed(2)} ms`;
}

function nodeRecord(status, caller) {
  const b = Buffer.alloc(106);
  b.write(caller, 1, 'latin1');
  b[0] = caller.length;
  b[71] = status;
  return b;
}
function writeNode(status, caller) {
  fs.writeFileSync(nodeFile + '.new', nodeRecord(status, caller));
  fs.renameSync(nodeFile + '.new', nodeFile);
}

function browser(node) {
  return new Promise((resolve, reject) => {
    const ws = new WebSocket(base.replace('http:', 'ws:') + '/ws', options);
    ws.on('open', () => { if (node) ws.send('open ' + node); resolve(ws); });
    ws.on('error', reject);
  });
}

// The door's side: a console socket that takes one client (the server) and draws.
function fakeDoor() {
  return new Promise((resolve) => {
    try { fs.unlinkSync(consolePath); } catch {}
    const server = net.createServer((c) => {
      c.write('\x1b_doorkit-console rows=25\x1b\\\x1b[?7l\x1b[0m\x1b[2J');
      server.client = c;
      c.on('error', () => {});
    });
    server.listen(consolePath, () => { fs.chmodSync(consolePath, 0o600); resolve(server); });
  });
}
async function connected(server) {
  for (let i = 0; i < 200 && !(server.client && !server.client.destroyed); i++) await sleep(10);
  if (!server.client) throw new Error('the server never connected to the console');
}

async function nodeLatency() {
  const ws = await browser(0);
  const times = [];
  for (let i = 0; i < 50; i++) {
    const caller = 'Caller ' + i;
    const seen = new Promise((resolve) => {
      const on = (m, binary) => {
        if (!binary && String(m).includes(caller)) { ws.off('message', on); resolve(); }
      };
      ws.on('message', on);
    });
    const t0 = process.hrtime.bigint();
    writeNode(i % 2 ? 6 : 29, caller);
    await seen;
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
    await sleep(20);
  }
  ws.close();
  return times;
}

async function screenLatency(door) {
  const ws = await browser(1);
  await sleep(300);  // the fresh connection the open brings
  await connected(door);
  const times = [];
  for (let i = 0; i < 200; i++) {
    const mark = `\x1b[5;5H#${i}#`;
    const seen = new Promise((resolve) => {
      const on = (m, binary) => {
        if (binary && m.toString('latin1').includes(`#${i}#`)) { ws.off('message', on); resolve(); }
      };
      ws.on('message', on);
    });
    const t0 = process.hrtime.bigint();
    door.client.write(mark);
    await seen;
    times.push(Number(process.hrtime.bigint() - t0) / 1e6);
    await sleep(5);
  }
  ws.close();
  return times;
}

async function idleWakeups(seconds) {
  const w0 = wakeups(serverPid);
  await sleep(seconds * 1000);
  return (wakeups(serverPid) - w0) / seconds;
}

// The pager's frames: a glyph in its colour, a tone (the console's bell) every 150 ms,
// and the status bar's clock now and then.
async function pagingCpu(door, browsers) {
  const c0 = cpuTicks(serverPid), t0 = Date.now();
  let received = 0;
  for (const ws of browsers) ws.on('message', (m, binary) => { if (binary) received += m.length; });
  for (let frame = 0; frame < 48; frame++) {
    door.client.write(`\x1b[11;${10 + frame}H\x1b[0;96;40m${'xX+'[frame % 3]}\x07\x1b[1;60H\x1b[0;97;44m${String(frame).padStart(4)}`);
    await sleep(150);
  }
  const cpu = (100 * (cpuTicks(serverPid) - c0)) / ticks / ((Date.now() - t0) / 1000);
  return { cpu, received };
}

async function main() {
  const node = stats(await nodeLatency());
  const door = await fakeDoor();
  const screen = stats(await screenLatency(door));
  // A closed WebSocket's handshake limit (10 s) may still run out once: let it.
  await sleep(11000);
  const idle0 = await idleWakeups(10);
  const browsers = [];
  for (let i = 0; i < 20; i++) browsers.push(await browser(1));
  await sleep(11000);
  const idle20 = await idleWakeups(10);
  const paging = await pagingCpu(door, browsers);
  console.log(`NODE.1 written -> node list in the browser: ${node}`);
  console.log(`screen change -> browser watching the node:  ${screen}`);
  console.log(`server wake-ups per second, idle: ${idle0.toFixed(2)} with no browser, ${idle20.toFixed(2)} with 20 connected`);
  console.log(`server CPU, 20 browsers on one paging node: ${paging.cpu.toFixed(2)} % (${paging.received} bytes delivered)`);
  for (const ws of browsers) ws.terminate();
  door.close();
  try { fs.unlinkSync(consolePath); } catch {}
}

main().then(() => process.exit(0), (e) => { console.error(e); process.exit(1); });
