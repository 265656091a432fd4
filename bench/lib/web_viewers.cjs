// N browsers on one node of a running `doorkit web`, reading all it sends, until standard
// input closes.   node web_viewers.cjs BASE_URL TOKEN NODE N      ("ready" once all watch)
'use strict';
const path = require('path');
const WebSocket = require(path.join(__dirname, '../../tools/doorkit/web/node_modules/ws'));
const [base, token, node, n] = process.argv.slice(2);
const port = Number(new URL(base).port);
const options = { headers: { Cookie: `doorkit_web_${port}=${token}` }, origin: base };
const open = Array.from({ length: Number(n) }, () => new Promise((resolve, reject) => {
  const ws = new WebSocket(base.replace('http:', 'ws:') + '/ws', options);
  ws.on('open', () => { ws.send('open ' + node); resolve(ws); });
  ws.on('error', reject);
}));
Promise.all(open).then((all) => {
  setTimeout(() => console.log('ready'), 500);
  process.stdin.on('end', () => { for (const ws of all) ws.terminate(); process.exit(0); });
  process.stdin.resume();
}, (e) => { console.error(e.message); process.exit(1); });
