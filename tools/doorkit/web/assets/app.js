// doorkit web's page: the board's nodes live, a paging node made loud, and one node's
// screen drawn by the terminal component, the sysop's keys going back to it.
'use strict';

// The PC's 16 colours, in the ANSI order the console's drawing uses.
const kPcTheme = {
  background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa',
  black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
  blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
  brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
  brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
};

const state = {
  ws: null, nodes: new Map(), open: 0, term: null, audio: null, retry: 500,
  notified: [], shown: [], errors: [], ended: false,
};
window.doorkitWeb = state;  // for the whole-program check, which reads the screen back

const $ = (id) => document.getElementById(id);

function words(node) {
  const parts = [node.paging ? 'PAGING: ' + node.reason : node.status];
  if (node.caller) parts.push(node.caller);
  if (node.seconds_left >= 0) parts.push(Math.floor(node.seconds_left / 60) + ' min left');
  parts.push(node.console === 'live' ? 'console live' : node.console === 'refused'
    ? 'console refused' : 'no console');
  return parts;
}

function drawNodes() {
  const list = $('nodes');
  list.replaceChildren();
  for (const node of state.nodes.values()) {
    const li = document.createElement('li');
    li.dataset.node = node.node;
    li.classList.toggle('paging', node.paging);
    li.classList.toggle('open', node.node === state.open);
    const [status, ...more] = words(node);
    const n = document.createElement('span');
    n.textContent = 'node ' + node.node;
    const what = document.createElement('span');
    what.className = 'what';
    what.textContent = status;
    const rest = document.createElement('span');
    rest.className = 'more';
    rest.textContent = more.join(' · ');
    li.append(n, what, rest);
    li.addEventListener('click', () => openNode(node.node));
    list.append(li);
  }
}

function beep(times) {
  const ctx = state.audio;
  if (!ctx) return;
  for (let i = 0; i < times; i++) {
    const osc = ctx.createOscillator();
    const gain = ctx.createGain();
    osc.frequency.value = i % 2 ? 660 : 880;
    gain.gain.value = 0.15;
    osc.connect(gain).connect(ctx.destination);
    const at = ctx.currentTime + i * 0.2;
    osc.start(at);
    osc.stop(at + 0.15);
  }
}

async function notifyPage(node) {
  const text = 'node ' + node.node + ': ' + (node.caller || 'a caller') + ' is paging';
  state.notified.push(text);
  beep(4);
  if (!('serviceWorker' in navigator) || !('Notification' in window) ||
      Notification.permission !== 'granted') return;
  try {
    const reg = await navigator.serviceWorker.ready;
    await reg.showNotification(text, {
      body: (node.reason ? '"' + node.reason + '" ' : '') + 'Tap to see the screen and answer.',
      tag: 'page-' + node.node,
      data: { url: '/?node=' + node.node }, requireInteraction: true, icon: '/icon.svg',
    });
    state.shown.push(text);
  } catch (e) {
    state.errors.push('notification: ' + e.message);
  }
}

function onNodes(list) {
  for (const node of list) {
    const before = state.nodes.get(node.node);
    state.nodes.set(node.node, node);
    if (node.paging && !(before && before.paging)) notifyPage(node);
  }
  drawNodes();
  if (state.open) title();
}

function title() {
  const node = state.nodes.get(state.open);
  $('screen-title').textContent = 'node ' + state.open +
    (node ? ': ' + words(node).join(', ') : '');
}

function send(text) {
  if (state.ws && state.ws.readyState === WebSocket.OPEN) state.ws.send(text);
}

function openNode(n) {
  state.open = n;
  $('screen').hidden = false;
  $('error').textContent = '';
  title();
  drawNodes();
  history.replaceState(null, '', '/?node=' + n);
  send('open ' + n);
  if (state.term) state.term.focus();
}

function closeNode() {
  state.open = 0;
  $('screen').hidden = true;
  history.replaceState(null, '', '/');
  send('close');
  drawNodes();
}

function fitTerminal() {
  const term = state.term;
  if (!term) return;
  const width = Math.min(window.innerWidth - 16, 1200);
  // A cell is about 0.6 of the font size wide: 80 of them across the screen's width.
  term.options.fontSize = Math.max(5, Math.min(18, Math.floor(width / 80 / 0.61)));
}

function makeTerminal() {
  if (typeof Terminal === 'undefined') {
    $('missing').hidden = false;
    return;
  }
  const term = new Terminal({
    cols: 80, rows: 25, theme: kPcTheme, scrollback: 0, cursorBlink: true,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Menlo, Consolas, monospace',
    customGlyphs: true, drawBoldTextInBrightColors: false, macOptionIsMeta: true,
  });
  term.open($('term'));
  term.onData((data) => send('keys ' + data));
  term.onBell(() => beep(1));
  state.term = term;
  fitTerminal();
  window.addEventListener('resize', fitTerminal);
}

function onMessage(event) {
  if (typeof event.data !== 'string') {
    if (state.term) state.term.write(new Uint8Array(event.data));
    return;
  }
  const m = JSON.parse(event.data);
  if (m.type === 'nodes') onNodes(m.nodes);
  else if (m.type === 'screen' && m.node === state.open && state.term) state.term.reset();
  else if (m.type === 'rows' && m.node === state.open && state.term) state.term.resize(80, m.rows);
  else if (m.type === 'error') {
    state.errors.push(m.text);
    $('error').textContent = m.text;
  }
}

function connect() {
  const ws = new WebSocket((location.protocol === 'https:' ? 'wss://' : 'ws://') +
                           location.host + '/ws');
  ws.binaryType = 'arraybuffer';
  state.ws = ws;
  ws.onopen = () => {
    state.retry = 500;
    $('link').textContent = 'live';
    if (state.open) send('open ' + state.open);
  };
  ws.onmessage = onMessage;
  ws.onclose = (event) => {
    if (event.code === 1008) {
      state.ended = true;
      $('link').textContent = 'The token has changed: open the new address doorkit web printed.';
      return;
    }
    $('link').textContent = 'reconnecting…';
    setTimeout(connect, state.retry);
    state.retry = Math.min(state.retry * 2, 10000);
  };
}

async function allow() {
  if (!state.audio) state.audio = new AudioContext();
  await state.audio.resume();
  if ('Notification' in window && Notification.permission === 'default')
    await Notification.requestPermission();
  $('allow').textContent = 'Sound on' +
    ('Notification' in window && Notification.permission === 'granted' ? ', notifications on' : '');
}

function start() {
  if ('serviceWorker' in navigator) navigator.serviceWorker.register('/sw.js').catch(() => {});
  makeTerminal();
  $('allow').addEventListener('click', allow);
  $('close').addEventListener('click', closeNode);
  for (const b of document.querySelectorAll('#keys button[data-key]')) {
    b.addEventListener('click', () => {
      send('key ' + b.dataset.key);
      if (state.term) state.term.focus();
    });
  }
  const n = Number(new URLSearchParams(location.search).get('node'));
  if (n > 0) openNode(n);
  connect();
}

start();
