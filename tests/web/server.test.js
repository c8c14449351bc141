// The bundle's static server (platform/web/serve.js): what tools/web.sh
// and the browser tests stand on.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { after, before, test } = require('node:test');

const SERVE = path.resolve(__dirname, '../../platform/web/serve.js');
let dir;
let child;
let base;

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillar-serve-'));
  fs.mkdirSync(path.join(dir, 'root'));
  fs.mkdirSync(path.join(dir, 'extra'));
  fs.writeFileSync(path.join(dir, 'root', 'index.html'), '<!doctype html>');
  fs.writeFileSync(path.join(dir, 'root', 'quillar.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
  fs.writeFileSync(path.join(dir, 'extra', 'page.html'), 'extra');
  fs.writeFileSync(path.join(dir, 'secret.txt'), 'outside');
  child = spawn(process.execPath, [SERVE, path.join(dir, 'root'), '--mount', '/x=' + path.join(dir, 'extra')],
      { stdio: ['ignore', 'pipe', 'inherit'] });
  base = await new Promise((resolve) => child.stdout.once('data', (d) => resolve(String(d).trim())));
});

after(async () => {
  process.kill(child.pid, 'SIGTERM');
  await new Promise((resolve) => child.once('exit', resolve));
  fs.rmSync(dir, { recursive: true, force: true });
});

function get(urlPath, method = 'GET') {
  return new Promise((resolve, reject) => {
    // Sent as written: no client-side folding of "..".
    const req = http.request(base + 'a', { method, path: urlPath }, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'], body }));
    });
    req.on('error', reject);
    req.end();
  });
}

test('listens on 127.0.0.1 on a free port', () => {
  assert.match(base, /^http:\/\/127\.0\.0\.1:\d+\/$/);
});

test('serves each file with its type, the folder as its index.html', async () => {
  const cases = [
    { path: '/', status: 200, type: 'text/html; charset=utf-8', body: '<!doctype html>' },
    { path: '/quillar.wasm', status: 200, type: 'application/wasm' },
    { path: '/x/page.html', status: 200, type: 'text/html; charset=utf-8', body: 'extra' },
    { path: '/missing.js', status: 404 },
  ];
  for (const c of cases) {
    const r = await get(c.path);
    assert.equal(r.status, c.status, c.path);
    if (c.type) assert.equal(r.type, c.type, c.path);
    if (c.body) assert.equal(r.body, c.body, c.path);
  }
});

test('nothing outside the served folders, and only GET and HEAD', async () => {
  for (const p of ['/../secret.txt', '/x/../../secret.txt', '/%2e%2e/secret.txt', '/x/..%2f..%2fsecret.txt']) {
    const r = await get(p);
    assert.notEqual(r.status, 200, p);
    assert.doesNotMatch(r.body, /outside/, p);
  }
  assert.equal((await get('/', 'POST')).status, 405);
  const head = await get('/quillar.wasm', 'HEAD');
  assert.equal(head.status, 200);
  assert.equal(head.body, '');
});
