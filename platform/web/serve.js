#!/usr/bin/env node
// A static file server for the web bundle, on 127.0.0.1 only.
//   node serve.js DIR [--port N] [--mount /PREFIX=DIR]...
// Port 0 (the default) takes a free one. Prints "http://127.0.0.1:PORT/"
// once listening. No extra headers are needed: the bundle uses no
// threads, so it plays from any static host; files go out uncached so a
// reload always gets the latest build.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.wav': 'audio/wav',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
};

function usage() {
  process.stderr.write('usage: serve.js DIR [--port N] [--mount /PREFIX=DIR]...\n');
  process.exit(2);
}

const args = process.argv.slice(2);
let port = 0;
const mounts = [];  // [prefix, dir], longest prefix first
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--port' && i + 1 < args.length) {
    port = Number(args[++i]);
    if (!Number.isInteger(port) || port < 0 || port > 65535) usage();
  } else if (args[i] === '--mount' && i + 1 < args.length) {
    const [prefix, dir] = args[++i].split('=');
    if (!prefix || !prefix.startsWith('/') || !dir) usage();
    mounts.push([prefix.replace(/\/?$/, '/'), path.resolve(dir)]);
  } else if (!args[i].startsWith('--') && !mounts.some((m) => m[0] === '/')) {
    mounts.push(['/', path.resolve(args[i])]);
  } else {
    usage();
  }
}
if (!mounts.some((m) => m[0] === '/')) usage();
mounts.sort((a, b) => b[0].length - a[0].length);

function resolve(urlPath) {
  for (const [prefix, dir] of mounts) {
    if (!urlPath.startsWith(prefix)) continue;
    const file = path.join(dir, urlPath.slice(prefix.length));
    // Nothing outside the served folders.
    if (file !== dir && !file.startsWith(dir + path.sep)) return null;
    return file;
  }
  return null;
}

const server = http.createServer((req, res) => {
  let urlPath;
  try {
    urlPath = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
  } catch {
    res.writeHead(400).end();
    return;
  }
  if (req.method !== 'GET' && req.method !== 'HEAD') {
    res.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  let file = resolve(urlPath);
  if (file && urlPath.endsWith('/')) file = path.join(file, 'index.html');
  fs.stat(file || '', (statError, stat) => {
    if (!file || statError || !stat.isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    res.writeHead(200, {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Content-Length': stat.size,
      'Cache-Control': 'no-store',
    });
    if (req.method === 'HEAD') {
      res.end();
      return;
    }
    fs.createReadStream(file).pipe(res);
  });
});

server.listen(port, '127.0.0.1', () => {
  process.stdout.write(`http://127.0.0.1:${server.address().port}/\n`);
});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => {
    server.close(() => process.exit(0));
    server.closeAllConnections();
  });
}
