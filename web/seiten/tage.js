// The daily files, newest first; a day with the daily viewer's figures and its value history.
'use strict';

let diagramm = null;

async function zeigeTag(datei) {
  const t = await holeJson('/api/tage/' + encodeURIComponent(datei));
  for (const a of document.querySelectorAll('#tage a')) a.classList.toggle('gewaehlt', a.dataset.datei === datei);
  setzeText('titel', t.tag.datum);
  for (const [id, text] of Object.entries(t.anzeige)) setzeText(id, text);
  document.getElementById('download').href = '/api/tage/' + encodeURIComponent(datei) + '.csv';
  // A day whose date is no real date has no history to ask for; its figures show all the same.
  let v = null;
  if (t.tag.tag) {
    try { v = await holeJson('/api/verlauf?von=' + t.tag.tag + '&tage=1'); } catch (e) { v = null; }
  }
  const mitVerlauf = v != null && v.zeit.length > 0;
  if (diagramm) diagramm.destroy();
  diagramm = mitVerlauf && window.Chart ? zeichneVerlauf(document.getElementById('diagramm'), v, null) : null;
  document.getElementById('ohneVerlauf').classList.toggle('sichtbar', !mitVerlauf);
  document.body.dataset.verlauf = mitVerlauf ? 'ja' : 'nein';
  document.body.dataset.tag = datei;
}

async function ladeListe() {
  const tage = await holeJson('/api/tage');
  const liste = document.getElementById('tage');
  liste.replaceChildren();
  for (const t of tage) {
    const a = document.createElement('a');
    a.href = '#' + t.datei;
    a.dataset.datei = t.datei;
    a.textContent = t.datum;
    a.addEventListener('click', (e) => { e.preventDefault(); history.replaceState(null, '', '#' + t.datei); zeigeTag(t.datei); });
    const li = document.createElement('li');
    li.append(a);
    liste.append(li);
  }
  return tage;
}

document.addEventListener('DOMContentLoaded', async () => {
  const tage = await ladeListe();
  const gewuenscht = location.hash.slice(1);
  const erster = tage.find((t) => t.datei === gewuenscht) || tage[0];
  if (erster) await zeigeTag(erster.datei);
  document.body.dataset.bereit = '1';
  abonniere({ tag: () => ladeListe() });
});
