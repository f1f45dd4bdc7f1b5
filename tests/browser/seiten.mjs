// Drives a headless chromium for the web page's tests: one JSON command per line on standard
// input, one JSON answer per line on standard output.
import puppeteer from 'puppeteer-core';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import readline from 'node:readline';

const chromium = process.env.WARMEX_CHROMIUM
  || execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const profil = mkdtempSync(join(tmpdir(), 'warmex-chromium-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--user-data-dir=' + profil];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, userDataDir: profil });
const page = await browser.newPage();
await page.setViewport({ width: 1000, height: 760 });
const konsole = [];
page.on('console', (m) => konsole.push(m.type() + ': ' + m.text()));
page.on('pageerror', (e) => konsole.push('pageerror: ' + e.message));

async function fuehreAus(b) {
  if (b.geh) {
    await page.goto(b.geh, { waitUntil: 'domcontentloaded' });
    return { ok: true };
  }
  if (b.warte) {
    await page.waitForFunction(b.warte, { timeout: b.ms ?? 5000, polling: 20 });
    return { ok: true };
  }
  if (b.lies) {
    return page.evaluate((ids) => {
      const o = {};
      for (const id of ids) { const e = document.getElementById(id); o[id] = e ? e.textContent : null; }
      o.daten = { ...document.body.dataset };
      o.verbindungSichtbar = document.getElementById('verbindung')?.classList.contains('sichtbar') ?? null;
      return o;
    }, b.lies);
  }
  if (b.zellen) {
    return page.evaluate((sel) => [...document.querySelectorAll(sel)].map((e) => e.textContent), b.zellen);
  }
  if (b.bild) {
    await page.screenshot({ path: b.bild, fullPage: true });
    return { ok: true };
  }
  if (b.konsole) return { konsole };
  throw new Error('unknown command');
}

const zeilen = readline.createInterface({ input: process.stdin });
for await (const zeile of zeilen) {
  let antwort;
  try {
    const b = JSON.parse(zeile);
    if (b.ende) break;
    antwort = await fuehreAus(b);
  } catch (e) {
    antwort = { fehler: String(e.message || e) };
  }
  process.stdout.write(JSON.stringify(antwort) + '\n');
}
await browser.close();
rmSync(profil, { recursive: true, force: true });
