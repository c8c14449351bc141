// The bundle's static server (tools/web/serve.js): what tools/web.sh and
// the browser tests stand on. Run as an unprivileged user where the tests
// run as root, so that an unreadable file is one.
'use strict';
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');
const { after, before, test } = require('node:test');

const SERVE = path.resolve(__dirname, '../../tools/web/serve.js');
const AS_NOBODY = process.getuid && process.getuid() === 0 ? { uid: 65534, gid: 65534 } : {};
let dir;
let child;
let base;
let port;

function serverArgs(...args) {
  return [path.join(dir, 'serve.js'), ...args];
}

before(async () => {
  dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillar-serve-'));
  fs.chmodSync(dir, 0o755);
  // The server runs from a copy, which the unprivileged user can read
  // wherever the checkout is.
  fs.copyFileSync(SERVE, path.join(dir, 'serve.js'));
  for (const d of ['root', 'extra', 'root/sub']) fs.mkdirSync(path.join(dir, d));
  fs.writeFileSync(path.join(dir, 'root', 'index.html'), '<!doctype html>');
  fs.writeFileSync(path.join(dir, 'root', 'quillar.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d]));
  fs.writeFileSync(path.join(dir, 'root', 'sub', 'index.html'), 'sub');
  fs.writeFileSync(path.join(dir, 'extra', 'page.html'), 'extra');
  fs.writeFileSync(path.join(dir, 'secret.txt'), 'outside');
  fs.writeFileSync(path.join(dir, 'root', 'locked.txt'), 'locked');
  fs.chmodSync(path.join(dir, 'root', 'locked.txt'), 0o000);
  fs.symlinkSync(path.join(dir, 'secret.txt'), path.join(dir, 'root', 'out-file'));
  fs.symlinkSync('/etc', path.join(dir, 'root', 'link'));
  fs.symlinkSync('index.html', path.join(dir, 'root', 'in-link.html'));
  fs.symlinkSync(path.join(dir, 'extra', 'page.html'), path.join(dir, 'root', 'to-extra.html'));
  fs.symlinkSync('nowhere', path.join(dir, 'root', 'dangling'));
  spawnSync('mkfifo', [path.join(dir, 'root', 'fifo')]);
  child = spawn(process.execPath, serverArgs(path.join(dir, 'root'), '--mount', '/x=' + path.join(dir, 'extra')),
      { stdio: ['ignore', 'pipe', 'inherit'], ...AS_NOBODY });
  base = await new Promise((resolve) => child.stdout.once('data', (d) => resolve(String(d).trim())));
  port = Number(new URL(base).port);
});

after(async () => {
  if (child.exitCode === null) {
    process.kill(child.pid, 'SIGTERM');
    await new Promise((resolve) => child.once('exit', resolve));
  }
  fs.rmSync(dir, { recursive: true, force: true });
});

function get(urlPath, method = 'GET', headers = {}) {
  return new Promise((resolve, reject) => {
    // Sent as written: no client-side folding of "..".
    const req = http.request(base + 'a', { method, path: urlPath, headers }, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'], body }));
    });
    req.on('error', reject);
    req.end();
  });
}

// Bytes sent as they are, for requests no HTTP client would make; the
// answer's status line, or '' when the server closed without one.
function raw(text) {
  return new Promise((resolve) => {
    const socket = net.connect(port, '127.0.0.1');
    let answer = '';
    socket.on('data', (d) => { answer += d; });
    socket.on('error', () => resolve(answer.split('\r\n')[0]));
    socket.on('close', () => resolve(answer.split('\r\n')[0]));
    socket.write(text);
    setTimeout(() => socket.end(), 200);
  });
}

async function stillServing(what) {
  const r = await get('/');
  assert.equal(r.status, 200, `after ${what}`);
  assert.equal(r.body, '<!doctype html>', `after ${what}`);
}

test('listens on 127.0.0.1 on a free port', () => {
  assert.match(base, /^http:\/\/127\.0\.0\.1:\d+\/$/);
});

test('serves each file with its type, a folder as its index.html, links inside', async () => {
  const cases = [
    { path: '/', status: 200, type: 'text/html; charset=utf-8', body: '<!doctype html>' },
    { path: '/quillar.wasm', status: 200, type: 'application/wasm' },
    { path: '/x/page.html', status: 200, type: 'text/html; charset=utf-8', body: 'extra' },
    { path: '/sub/', status: 200, body: 'sub' },
    { path: '/in-link.html', status: 200, body: '<!doctype html>' },
    { path: '/to-extra.html', status: 200, body: 'extra' },
    { path: '/%69ndex.html', status: 200, body: '<!doctype html>' },
    { path: '/missing.js', status: 404 },
    { path: '/sub', status: 404 },
  ];
  for (const c of cases) {
    const r = await get(c.path);
    assert.equal(r.status, c.status, c.path);
    if (c.type) assert.equal(r.type, c.type, c.path);
    if (c.body) assert.equal(r.body, c.body, c.path);
  }
});

test('every hostile request gets a status and the server goes on serving', async () => {
  const long = '/' + 'a'.repeat(5000);
  const cases = [
    { what: 'NUL byte', path: '/%00', status: 404 },
    { what: 'NUL inside a name', path: '/index.html%00.js', status: 404 },
    { what: 'bad escape', path: '/%E0%A4%A', status: 400 },
    { what: 'dot-dot', path: '/../secret.txt', status: 404 },
    { what: 'dot-dot under a mount', path: '/x/../../secret.txt', status: 404 },
    { what: 'encoded dot-dot', path: '/%2e%2e/secret.txt', status: 404 },
    { what: 'encoded slashes', path: '/x/..%2f..%2fsecret.txt', status: 404 },
    { what: 'double-encoded dot-dot', path: '/%252e%252e/secret.txt', status: 404 },
    { what: 'backslash', path: '/..%5csecret.txt', status: 404 },
    { what: 'symlink out to a file', path: '/out-file', status: 404 },
    { what: 'symlink out to a folder', path: '/link/passwd', status: 404 },
    { what: 'dangling symlink', path: '/dangling', status: 404 },
    { what: 'unreadable file', path: '/locked.txt', status: 404, skip: !AS_NOBODY.uid && process.getuid() === 0 },
    { what: 'a FIFO', path: '/fifo', status: 404 },
    { what: 'a name too long', path: long, status: 414 },
    { what: 'a name past the file system limit', path: '/' + 'b'.repeat(300), status: 404 },
    { what: 'POST', path: '/', method: 'POST', status: 405 },
    { what: 'DELETE', path: '/index.html', method: 'DELETE', status: 405 },
    { what: 'absolute-form target', path: 'http://elsewhere/%00', status: 404 },
  ];
  for (const c of cases) {
    if (c.skip) continue;
    const r = await get(c.path, c.method);
    assert.equal(r.status, c.status, c.what);
    assert.doesNotMatch(r.body, /outside|root:/, c.what);
    await stillServing(c.what);
  }
});

test('requests the parser refuses close only their own connection', async () => {
  const cases = [
    { what: 'garbage', text: 'NOT HTTP AT ALL\r\n\r\n', status: /^HTTP\/1\.1 400/ },
    { what: 'headers past the limit', text: `GET / HTTP/1.1\r\nX: ${'y'.repeat(70000)}\r\n\r\n`, status: /^(HTTP\/1\.1 431|$)/ },
    { what: 'a target of 100000 bytes', text: `GET /${'z'.repeat(100000)} HTTP/1.1\r\nHost: a\r\n\r\n`, status: /^(HTTP\/1\.1 4(14|31)|)/ },
  ];
  for (const c of cases) {
    assert.match(await raw(c.text), c.status, c.what);
    await stillServing(c.what);
  }
});

test('HEAD gives the headers alone', async () => {
  const head = await get('/quillar.wasm', 'HEAD');
  assert.equal(head.status, 200);
  assert.equal(head.body, '');
});

test('a file removed or replaced while it is served ends at most that response', async () => {
  const big = path.join(dir, 'root', 'big.bin');
  for (let round = 0; round < 20; ++round) {
    fs.writeFileSync(big, Buffer.alloc(1 << 20, round));
    const pending = get('/big.bin').catch((e) => ({ status: 'closed', error: e }));
    if (round % 2) fs.rmSync(big); else fs.writeFileSync(big, 'short');
    const r = await pending;
    assert.ok([200, 404, 'closed'].includes(r.status), `round ${round}: ${r.status}`);
    await stillServing(`round ${round}`);
  }
});

// A file that changes while it is sent: the response carries exactly the
// bytes its Content-Length announced, or its connection closes before
// them; a keep-alive client's next response is never read into its body.
// The client holds off reading, so the change comes mid-copy.
test('a file that grows or shrinks while it is sent keeps the framing', async () => {
  const size = 32 << 20;
  const cases = [
    { what: 'grows', change: (f) => fs.appendFileSync(f, Buffer.alloc(8 << 20, 0x47)), whole: true },
    { what: 'shrinks', change: (f) => fs.truncateSync(f, 1 << 20), whole: false },
  ];
  for (const c of cases) {
    const file = path.join(dir, 'root', `changing-${c.what}.bin`);
    fs.writeFileSync(file, Buffer.alloc(size, 0x41));
    const got = await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1');
      const chunks = [];
      let closed = false;
      let idle = null;
      const finish = () => { socket.destroy(); resolve({ data: Buffer.concat(chunks), closed }); };
      socket.on('data', (d) => {
        chunks.push(d);
        clearTimeout(idle);
        idle = setTimeout(finish, 1000);
      });
      socket.on('end', () => { closed = true; });
      socket.on('close', () => { closed = true; clearTimeout(idle); finish(); });
      socket.on('error', () => {});
      // Two requests on one connection, the second answered after the first.
      socket.write(`GET /changing-${c.what}.bin HTTP/1.1\r\nHost: x\r\n\r\nGET / HTTP/1.1\r\nHost: x\r\n\r\n`);
      socket.pause();
      setTimeout(() => { c.change(file); socket.resume(); }, 300);
    });
    const headEnd = got.data.indexOf('\r\n\r\n');
    assert.ok(headEnd > 0, c.what);
    const head = got.data.subarray(0, headEnd).toString();
    const length = Number(/content-length: (\d+)/i.exec(head)[1]);
    assert.equal(length, size, c.what);
    const rest = got.data.subarray(headEnd + 4);
    if (c.whole) {
      // The body as announced, then the next response whole.
      assert.ok(rest.length > length, `${c.what}: ${rest.length} bytes after the headers`);
      assert.ok(rest.subarray(0, length).every((b) => b === 0x41), `${c.what}: the body`);
      const next = rest.subarray(length).toString();
      assert.match(next, /^HTTP\/1\.1 200 /, `${c.what}: the next response`);
      assert.ok(next.endsWith('<!doctype html>'), `${c.what}: the next response's body`);
    } else {
      assert.ok(rest.length < length, `${c.what}: ${rest.length} bytes sent`);
      assert.ok(got.closed, `${c.what}: the connection closed`);
      assert.doesNotMatch(rest.toString('latin1'), /HTTP\/1\.1/, `${c.what}: no next response inside`);
    }
    fs.rmSync(file);
    await stillServing(c.what);
  }
});

test('a stop signal ends the server with 128 + its number', async () => {
  for (const [signal, number] of [['SIGINT', 2], ['SIGTERM', 15], ['SIGHUP', 1]]) {
    const server = spawn(process.execPath, serverArgs(path.join(dir, 'root')),
        { stdio: ['ignore', 'pipe', 'inherit'], ...AS_NOBODY });
    await new Promise((resolve) => server.stdout.once('data', resolve));
    const exited = new Promise((resolve) => server.once('exit', (code) => resolve(code)));
    process.kill(server.pid, signal);
    assert.equal(await exited, 128 + number, signal);
  }
});

// Clients that ask and leave at once, before or while the file is opened
// and sent: every file the server opened for them is closed again, not left
// to the garbage collector (which may never come).
test('clients that leave at once leave no file open', async () => {
  const openFiles = () => fs.readdirSync(`/proc/${child.pid}/fd`).length;
  await stillServing('before');
  const before = openFiles();
  for (let i = 0; i < 40; ++i) {
    await new Promise((resolve) => {
      const socket = net.connect(port, '127.0.0.1', () => {
        socket.write('GET /quillar.wasm HTTP/1.1\r\nHost: x\r\n\r\n');
        socket.destroy();
      });
      socket.on('close', resolve);
    });
  }
  await stillServing('after');
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.ok(openFiles() <= before + 2, `${openFiles()} files open after 40 early leavers, ${before} before`);
});

test('the command line is checked before anything is served', () => {
  const cases = [
    { args: ['--help'], status: 0, out: /^usage: serve\.js DIR/ },
    { args: [], status: 2, err: /^serve\.js: no folder to serve/ },
    { args: [dir, '--bogus'], status: 2, err: /unknown option --bogus/ },
    { args: [dir, '--port', '+80'], status: 2, err: /--port takes a whole number from 0 to 65535, not '\+80' \(see serve\.js --help\)/ },
    { args: [dir, '--port', '65536'], status: 2, err: /0 to 65535/ },
    { args: [dir, '--port', '1', '--port', '2'], status: 2, err: /--port given twice/ },
    { args: [dir, '--port'], status: 2, err: /--port needs a value/ },
    { args: [dir, '--mount', 'x=y'], status: 2, err: /--mount takes \/PREFIX=DIR, not 'x=y'/ },
    { args: [dir, dir], status: 2, err: /unexpected argument/ },
    { args: [path.join(dir, 'nothing\nhere')], status: 2, err: /cannot serve .*nothing\\nhere: ENOENT/ },
  ];
  for (const c of cases) {
    const r = spawnSync(process.execPath, serverArgs(...c.args), { encoding: 'utf8', timeout: 5000 });
    assert.equal(r.status, c.status, c.args.join(' '));
    if (c.out) assert.match(r.stdout, c.out, c.args.join(' '));
    if (c.err) {
      assert.match(r.stderr, c.err, c.args.join(' '));
      assert.equal(r.stderr.split('\n').length, 2, `one line for ${c.args.join(' ')}`);
    }
  }
});
