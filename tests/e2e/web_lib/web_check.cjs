// The browser's side of tests/e2e/web_browser.sh: Debian's chromium, headless, driven by
// puppeteer-core, against a running `doorkit web`.
//   node web_check.cjs BASE_URL TOKEN WORK OUT_DIR NODE_FILE DUMP_FILE REASON
// WORK holds the files it shares with the shell and the caller: it leaves WORK/ready once
// the refusals are checked and the node list is up (the shell then starts the call),
// WORK/go once the node's screen is open (the caller then types). Screenshots go to OUT_DIR.
// Exit 0 when every check held; else "FAIL: ..." on stdout and exit 1.
'use strict';
const fs = require('fs');
const net = require('net');
const path = require('path');
const modules = path.join(__dirname, '../../../tools/doorkit/web/node_modules');
const puppeteer = require(path.join(modules, 'puppeteer-core'));
const WebSocket = require(path.join(modules, 'ws'));

const [base, token, work, out, nodeFile, dumpFile, reason] = process.argv.slice(2);
const port = Number(new URL(base).port);
const cookie = `doorkit_web_${port}=${token}`;
const wsUrl = base.replace('http:', 'ws:') + '/ws';
let browser;

function fail(why) {
  console.log('FAIL: ' + why);
  process.exit(1);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Clicks what the selector finds now: the node list is drawn again on every status change,
// so an element found a moment before the click may have been replaced; it is looked up again.
async function clickCurrent(page, selector, ms = 5000) {
  const end = Date.now() + ms;
  for (;;) {
    try {
      return await page.click(selector);
    } catch (e) {
      if (!/detached/i.test(e.message) || Date.now() > end) throw e;
      await sleep(20);
    }
  }
}

async function until(what, test, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    const v = await test();
    if (v) return v;
    if (Date.now() > end) fail(what);
    await sleep(20);
  }
}
function exists(name) {
  return fs.existsSync(path.join(work, name));
}

// What the page's terminal shows: each row's 80 glyphs and each cell's colours.
function readScreen(page) {
  return page.evaluate(() => {
    const t = window.doorkitWeb.term, b = t.buffer.active, rows = [], colours = [];
    for (let y = 0; y < t.rows; y++) {
      const line = b.getLine(y);
      rows.push(line.translateToString(false));
      const c = [];
      for (let x = 0; x < t.cols; x++) {
        const cell = line.getCell(x);
        c.push([cell.isFgPalette() ? cell.getFgColor() : -1, cell.isBgPalette() ? cell.getBgColor() : -1]);
      }
      colours.push(c);
    }
    return { rows, colours };
  });
}

// The door's screen dump: the glyph rows and, per cell, the colours the page must use
// (PC order to the ANSI order of the drawing; the background's blink bit left out).
function readDump() {
  const lines = fs.readFileSync(dumpFile, 'utf8').split('\n');
  const n = Number(/rows=(\d+)/.exec(lines[0])[1]);
  const ansi = [0, 4, 2, 6, 1, 5, 3, 7];
  const rows = lines.slice(1, 1 + n);
  const colours = lines.slice(1 + n, 1 + 2 * n).map((hex) => {
    const c = [];
    for (let x = 0; x < 80; x++) {
      const a = parseInt(hex.substr(2 * x, 2), 16);
      c.push([ansi[a & 7] + (a & 8), ansi[(a >> 4) & 7]]);
    }
    return c;
  });
  return { rows, colours };
}

function differences(page, dump) {
  const d = [];
  if (page.rows.length !== dump.rows.length) return [`rows ${page.rows.length} vs ${dump.rows.length}`];
  for (let y = 0; y < dump.rows.length; y++) {
    if (page.rows[y] !== dump.rows[y]) d.push(`row ${y + 1}: page '${page.rows[y]}' dump '${dump.rows[y]}'`);
    for (let x = 0; x < 80; x++) {
      const [pf, pb] = page.colours[y][x], [df, db] = dump.colours[y][x];
      if (pf !== df || (pb & 7) !== db) {
        d.push(`row ${y + 1} col ${x + 1}: colours ${pf}/${pb}, dump ${df}/${db}`);
        break;
      }
    }
  }
  return d;
}

// A WebSocket of ours that the server must refuse, or take and then close with `code`.
function wsOutcome(options, send) {
  return new Promise((resolve) => {
    const ws = new WebSocket(wsUrl, options);
    const got = [];
    ws.on('unexpected-response', (req, res) => resolve({ status: res.statusCode }));
    ws.on('error', (e) => resolve({ error: e.message }));
    ws.on('open', () => send && send(ws));
    ws.on('message', (m, binary) => got.push(binary ? '<binary>' : String(m)));
    ws.on('close', (code, why) => resolve({ code, why: String(why), got }));
    setTimeout(() => { resolve({ open: true, got }); ws.terminate(); }, 5000);
  });
}

async function refusals() {
  const good = { headers: { Cookie: cookie }, origin: base };
  const foreign = await wsOutcome({ headers: { Cookie: cookie }, origin: 'http://evil.example' });
  if (foreign.status !== 403) fail('a foreign Origin got ' + JSON.stringify(foreign));
  const none = await wsOutcome({ origin: base });
  if (none.status !== 403) fail('a WebSocket with no token got ' + JSON.stringify(none));
  const big = await wsOutcome(good, (ws) => ws.send('keys ' + 'a'.repeat(8000)));
  if (big.code !== 1009) fail('a huge message: ' + JSON.stringify(big).slice(0, 300));
  const bin = await wsOutcome(good, (ws) => ws.send(Buffer.from([0, 1, 2])));
  if (bin.code !== 1003) fail('a binary message: ' + JSON.stringify(bin).slice(0, 300));
  const bad = await wsOutcome(good, (ws) => {
    ws.send('key F13');
    ws.send('keys \x1b]0;title\x07');
    ws.send('reboot');
    setTimeout(() => ws.close(1000), 500);
  });
  const errors = (bad.got || []).filter((m) => m.includes('"error"'));
  if (errors.length !== 3 || !errors[0].includes('unknown key: F13') || !errors[1].includes('not a key') ||
      !errors[2].includes('unknown message'))
    fail('unknown keys and messages: ' + JSON.stringify(bad).slice(0, 500));
}

// 1000 connections at once: a few served, the rest told 503 at once; none hangs.
async function flood() {
  const results = await Promise.all(Array.from({ length: 1000 }, () => new Promise((resolve) => {
    const s = net.connect(port, '127.0.0.1');
    let head = '';
    s.setTimeout(15000, () => { s.destroy(); resolve('timeout'); });
    s.on('connect', () => s.write(`GET / HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\nCookie: ${cookie}\r\nConnection: close\r\n\r\n`));
    s.on('data', (d) => { head += d; });
    s.on('error', () => resolve('error'));
    s.on('close', () => resolve(head.split('\r\n')[0]));
  })));
  const count = (s) => results.filter((r) => r === s).length;
  const ok = count('HTTP/1.1 200 OK'), busy = count('HTTP/1.1 503 Service Unavailable');
  if (ok + busy !== 1000 || busy === 0)
    fail(`1000 connections: ${ok} served, ${busy} refused, others ${JSON.stringify([...new Set(results)])}`);
  return { ok, busy };
}

async function strangers(context) {
  // A browser with no cookie, then with a wrong token: 403 and nothing of the board.
  for (const url of [base + '/', base + '/?token=' + 'f'.repeat(64), base + '/app.js']) {
    const page = await context.newPage();
    const res = await page.goto(url);
    const body = await page.content();
    if (res.status() !== 403 || /node 1|Ann Caller|"nodes"/.test(body)) fail(`${url}: ${res.status()} ${body}`);
    const ws = await page.evaluate((u) => new Promise((resolve) => {
      const w = new WebSocket(u);
      w.onopen = () => resolve('open');
      w.onmessage = () => resolve('message');
      w.onerror = () => resolve('refused');
    }), wsUrl);
    if (ws !== 'refused') fail(`${url}: its page's WebSocket was ${ws}`);
    await page.close();
  }
}

async function foreignPage(context) {
  // Another site's page in the sysop's own browser (same host, another port: the cookie
  // goes with it) may not open the consoles.
  const page = await context.newPage();
  const foreign = `http://127.0.0.1:${port + 1}/`;
  await page.setRequestInterception(true);
  page.on('request', (r) => r.url() === foreign
    ? r.respond({ status: 200, contentType: 'text/html', body: '<p>elsewhere</p>' })
    : r.continue());
  await page.goto(foreign);
  const ws = await page.evaluate((u) => new Promise((resolve) => {
    const w = new WebSocket(u);
    w.onopen = () => resolve('open');
    w.onerror = () => resolve('refused');
  }), wsUrl);
  if (ws !== 'refused') fail('a page of another origin opened the WebSocket');
  await page.close();
}

// `doorkit web --new-token` beside the running one: the running one takes the new token
// and ends the sessions of the old; the old cookie is refused from then on.
async function newToken(page) {
  const old = await new Promise((resolve) => {
    const ws = new WebSocket(wsUrl, { headers: { Cookie: cookie }, origin: base });
    ws.on('open', () => resolve(ws));
  });
  const closed = new Promise((resolve) => old.on('close', (code) => resolve(code)));
  const run = require('child_process').spawnSync(process.env.DOORKIT, ['web', '--new-token',
    '--board', process.env.BOARD, '--listen', `127.0.0.1:${port}`, '--token-file', process.env.TOKEN_FILE],
  { encoding: 'utf8', timeout: 10000 });
  if (run.status !== 1 || !run.stderr.includes('has taken it')) fail('--new-token beside a running server: ' + run.status + ' ' + run.stderr);
  const fresh = fs.readFileSync(process.env.TOKEN_FILE, 'utf8').trim();
  if (fresh === token || fresh.length !== 64) fail('--new-token left the token file as it was');
  const code = await Promise.race([closed, sleep(3000).then(() => 'still open')]);
  if (code !== 1008) fail('the old token\'s session after --new-token: ' + code);
  await until('the page never said the token changed', () => page.evaluate(
    () => document.getElementById('link').textContent.includes('token has changed')), 3000);
  const stale = await fetch(base + '/', { headers: { Cookie: cookie } });
  const renewed = await fetch(base + '/?token=' + fresh, { redirect: 'manual' });
  if (stale.status !== 403 || renewed.status !== 303) fail(`after --new-token: old cookie ${stale.status}, new token ${renewed.status}`);
}

// A browser that stops reading is dropped; one that reads gets everything. The door is
// played here on node 1's console socket (before the real door's call): 8 MB of drawing.
async function slowBrowser(consolePath) {
  const conns = [];
  const door = net.createServer((c) => { door.client = c; conns.push(c); c.on('error', () => {}); });
  await new Promise((r) => door.listen(consolePath, r));
  fs.chmodSync(consolePath, 0o600);
  const watcher = (paused) => new Promise((resolve) => {
    const ws = new WebSocket(wsUrl, { headers: { Cookie: cookie }, origin: base });
    ws.got = 0;
    ws.on('message', (m, binary) => { if (binary) ws.got += m.length; });
    ws.on('open', () => {
      ws.send('open 1');
      if (paused) ws._socket.pause();
      resolve(ws);
    });
  });
  const frozen = await watcher(true);
  await sleep(300);
  const reader = await watcher(false);
  // Each open draws the screen anew through a fresh connection: the last one is the one.
  await sleep(500);
  await until('the server never connected to the console', () => door.client && !door.client.destroyed, 5000);
  const client = door.client;
  const chunk = '\x1b[1;1H' + 'x'.repeat(64 * 1024);
  const total = 128 * chunk.length;
  // At a door's pace: the next drawing once the reading browser has the last.
  for (let i = 1; i <= 128; i++) {
    client.write(chunk);
    await until(`the reading browser got ${reader.got} of ${i * chunk.length} bytes`,
      () => reader.got >= i * chunk.length || reader.readyState !== WebSocket.OPEN, 5000);
  }
  if (reader.got !== total) fail(`the reading browser got ${reader.got} of ${total} bytes`);
  const closed = new Promise((resolve) => frozen.on('close', (code) => resolve(code)));
  frozen._socket.resume();
  await Promise.race([closed, sleep(5000)]);
  if (frozen.readyState !== WebSocket.CLOSED || frozen.got >= total)
    fail(`the frozen browser was not dropped (${frozen.got} of ${total} bytes)`);
  // A browser that asks for the whole screen again and again does not hammer the door:
  // one fresh connection in each quarter second at most.
  const before = conns.length;
  for (let i = 0; i < 200; i++) reader.send('open 1');
  await sleep(600);
  if (conns.length - before > 4) fail(`200 opens made ${conns.length - before} connections to the door`);
  reader.close();
  for (const c of conns) c.destroy();
  await new Promise((r) => door.close(r));  // the socket file goes with it
}

async function main() {
  const profile = fs.mkdtempSync(path.join(work, 'profile-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--user-data-dir=' + profile];
  if (process.getuid() === 0) args.push('--no-sandbox');
  browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true, args, protocolTimeout: 60000 });
  await strangers(await browser.createBrowserContext());
  await refusals();
  await slowBrowser(process.env.CONSOLE_1);

  const context = browser.defaultBrowserContext();
  await context.overridePermissions(base, ['notifications']);
  const page = await context.newPage();
  page.on('pageerror', (e) => console.log('page error: ' + e.message));
  await page.setViewport({ width: 1000, height: 760 });
  const first = await page.goto(base + '/?token=' + token);
  if (!first.ok() || new URL(page.url()).search.includes('token'))
    fail('the token was not taken into the cookie: ' + page.url());
  await page.waitForSelector('li[data-node="1"]');
  await page.evaluate(() => navigator.serviceWorker.ready);
  await foreignPage(context);
  const { ok, busy } = await flood();
  const again = await fetch(base + '/', { headers: { Cookie: cookie } });
  if (again.status !== 200) fail('after the flood the page is ' + again.status);
  await page.evaluate(() => {
    window.pagedAt = 0;
    new MutationObserver(() => {
      if (!window.pagedAt && document.querySelector('li.paging')) window.pagedAt = Date.now();
    }).observe(document.getElementById('nodes'), { subtree: true, childList: true, attributes: true });
  });
  if (await page.$('li.paging')) fail('node 1 shows as paging before the call');
  fs.writeFileSync(path.join(work, 'ready'), '');

  // The door starts for the caller; the page opens the node as soon as its console answers.
  await until('node 1\'s console never showed as live', () => page.evaluate(
    () => document.querySelector('li[data-node="1"]').textContent.includes('console live')), 30000);
  await clickCurrent(page, 'li[data-node="1"]');
  const screenHas = (text) => page.evaluate((t) => {
    const term = window.doorkitWeb.term, b = term.buffer.active;
    for (let y = 0; y < term.rows; y++) if (b.getLine(y).translateToString().includes(t)) return true;
    return false;
  }, text);
  await until('the node\'s screen never showed the title', () => screenHas('NODEBELL PAGER'));
  await until('the caller never reached the prompt', () => exists('prompt'), 20000);
  if (await page.$('li.paging')) fail('node 1 shows as paging before its caller typed a reason');
  fs.writeFileSync(path.join(work, 'go'), '');
  await until('the reason never showed on the node\'s screen as it was typed', () => screenHas('ChAt REASON:' + reason));
  await until('the caller never typed the reason', () => exists('typed'));

  // Enter: the door pages, its console tells so, the page marks the node at once.
  const pagedAt = await until('the page never showed node 1 paging', () => page.evaluate(() => window.pagedAt), 10000);
  const enteredAt = Number(fs.readFileSync(path.join(work, 'entered'), 'utf8'));
  const lag = pagedAt - enteredAt;
  if (lag > 1000) fail(`node 1 showed as paging ${lag} ms after the caller's Enter`);
  const listed = await page.$eval('li[data-node="1"]', (li) => li.textContent);
  if (!listed.includes('PAGING: ' + reason)) fail('the paging node is listed as ' + listed);
  // Shown through the service worker (a headless browser may take it down at once, so
  // the page's own record of the shown notification counts).
  let shown;
  for (const end = Date.now() + 5000; Date.now() < end; await sleep(20)) {
    shown = await page.evaluate(() => ({ shown: window.doorkitWeb.shown, errors: window.doorkitWeb.errors,
      notified: window.doorkitWeb.notified, permission: Notification.permission }));
    if (shown.shown.length || shown.errors.length) break;
  }
  if (!shown.shown.includes('node 1: Ann Caller is paging'))
    fail('the notification: ' + JSON.stringify(shown));
  await until('the paging never showed on the node\'s screen', () => screenHas('PlEASE WAit PAGiNG'));
  await page.screenshot({ path: path.join(out, 'web_paging.png') });
  // F1 while the door pages: the sysop answers.
  await page.click('button[data-key="F1"]');
  await until('the caller never saw the line chat', () => exists('chat'));
  await until('the caller\'s line never reached the page', () => screenHas('hi from telnet'));
  await page.focus('#term textarea');
  await page.keyboard.type('hello from the browser');
  await page.keyboard.press('Enter');
  await until('the sysop\'s line never showed on the page', () => screenHas('hello from the browser'));
  await page.screenshot({ path: path.join(out, 'web_page.png') });
  await page.setViewport({ width: 390, height: 760, isMobile: true, hasTouch: true });
  await sleep(300);
  await page.screenshot({ path: path.join(out, 'web_phone.png'), fullPage: true });
  await page.setViewport({ width: 1000, height: 760 });
  await page.click('button[data-key="Alt-H"]');
  await until('the door never ended (no screen dump)', () => fs.existsSync(dumpFile) && fs.statSync(dumpFile).size > 0, 20000);
  const dump = readDump();
  let diff = [];
  for (const end = Date.now() + 5000; Date.now() < end; await sleep(50)) {
    diff = differences(await readScreen(page), dump);
    if (diff.length === 0) break;
  }
  if (diff.length) fail('the page\'s screen is not the door\'s:\n' + diff.slice(0, 8).join('\n'));
  await page.screenshot({ path: path.join(out, 'web_page_end.png') });
  await newToken(page);
  console.log(`paging shown ${lag} ms after the caller's Enter; flood: ${ok} served, ${busy} told 503`);
}

main().then(() => browser.close().then(() => process.exit(0)), (e) => fail(e.stack || String(e)));
