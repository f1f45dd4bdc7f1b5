// The value history over a chosen span.
'use strict';

let diagramm = null;

async function zeige() {
  const von = document.getElementById('von').value;
  const tage = document.getElementById('anzahl').value;
  const v = await holeJson('/api/verlauf?von=' + von + '&tage=' + tage);
  diagramm = zeichneVerlauf(document.getElementById('diagramm'), v, diagramm);
  document.body.dataset.punkte = v.zeit.length;
}

document.addEventListener('DOMContentLoaded', () => {
  document.getElementById('von').value = isoTag(new Date());
  document.getElementById('bereich').addEventListener('submit', (e) => { e.preventDefault(); zeige(); });
  document.getElementById('zurueck').addEventListener('click', () => ganzerBereich(diagramm));
  zeige();
});
