// Shared by every page: the API, and the note that the connection to Warmex broke.
'use strict';

async function holeJson(pfad) {
  const antwort = await fetch(pfad, { cache: 'no-store' });
  if (!antwort.ok) throw new Error(pfad + ': ' + antwort.status);
  return antwort.json();
}

function setzeText(id, text) {
  const e = document.getElementById(id);
  if (e) e.textContent = text == null ? '' : String(text);
}

// Server-Sent Events reconnect by themselves; the page says so while they do.
function abonniere(behandler) {
  const hinweis = document.getElementById('verbindung');
  const quelle = new EventSource('/api/ereignisse');
  quelle.onopen = () => { if (hinweis) hinweis.classList.remove('sichtbar'); };
  quelle.onerror = () => { if (hinweis) hinweis.classList.add('sichtbar'); };
  for (const [name, f] of Object.entries(behandler))
    quelle.addEventListener(name, (e) => f(JSON.parse(e.data)));
  return quelle;
}

function zweistellig(n) { return String(n).padStart(2, '0'); }
function uhrzeit(d) { return zweistellig(d.getHours()) + ':' + zweistellig(d.getMinutes()) + ':' + zweistellig(d.getSeconds()); }
function datum(d) { return zweistellig(d.getDate()) + '.' + zweistellig(d.getMonth() + 1) + '.' + zweistellig(d.getFullYear() % 100); }

// The value history as a chart: temperatures as lines, burner and pumps as steps below them.
// Dragging over it zooms into that span; `zurueck` shows the whole again.
function zeichneVerlauf(canvas, v, alt) {
  if (alt) alt.destroy();
  const punkte = (reihe, faktor = 1, versatz = 0) =>
    v.zeit.map((t, i) => ({ x: t, y: reihe[i] == null ? null : reihe[i] * faktor + versatz }));
  const linie = (label, daten, farbe, achse = 'y', stufe = false) =>
    ({ label, data: daten, borderColor: farbe, backgroundColor: farbe, pointRadius: v.zeit.length > 300 ? 0 : 2, borderWidth: 1.5, yAxisID: achse, stepped: stufe, spanGaps: false });
  const zeitText = (ms) => { const d = new Date(ms); return datum(d) + ' ' + uhrzeit(d).slice(0, 5); };
  const diagramm = new Chart(canvas, {
    type: 'line',
    data: { datasets: [
      linie('Raum °C', punkte(v.raum), '#c00000'),
      linie('Aussen °C', punkte(v.aussen), '#0000c0'),
      linie('Wasser °C', punkte(v.wasser), '#008080'),
      linie('Vorlauf °C', punkte(v.vorlauf), '#c08000'),
      linie('Brenner', punkte(v.brenner, 0.8, 4), '#ff0000', 'ein', true),
      linie('Wasserpumpe', punkte(v.wasserpumpe, 0.8, 2), '#00a000', 'ein', true),
      linie('Heizpumpe', punkte(v.heizpumpe, 0.8, 0), '#606060', 'ein', true),
    ] },
    options: {
      animation: false, parsing: false, normalized: true, maintainAspectRatio: false,
      scales: {
        x: { type: 'linear', ticks: { callback: zeitText, maxTicksLimit: 8 } },
        y: { position: 'left', title: { display: true, text: '°C' }, stack: 'v', stackWeight: 3 },
        ein: { position: 'left', min: 0, max: 5, ticks: { display: false }, stack: 'v', stackWeight: 1, offset: true },
      },
      plugins: { decimation: { enabled: true, algorithm: 'min-max' }, tooltip: { callbacks: { title: (t) => zeitText(t[0].parsed.x) } } },
    },
  });
  // Zoom by dragging a span.
  let start = null;
  canvas.onmousedown = (e) => { start = diagramm.scales.x.getValueForPixel(e.offsetX); };
  canvas.onmouseup = (e) => {
    if (start == null) return;
    const ende = diagramm.scales.x.getValueForPixel(e.offsetX);
    if (Math.abs(ende - start) > 1000) {
      diagramm.options.scales.x.min = Math.min(start, ende);
      diagramm.options.scales.x.max = Math.max(start, ende);
      diagramm.update();
    }
    start = null;
  };
  return diagramm;
}

function ganzerBereich(diagramm) {
  if (!diagramm) return;
  delete diagramm.options.scales.x.min;
  delete diagramm.options.scales.x.max;
  diagramm.update();
}

function isoTag(d) { return d.getFullYear() + '-' + zweistellig(d.getMonth() + 1) + '-' + zweistellig(d.getDate()); }
