// A year file's months with their sums and costs, as the year viewer shows them.
'use strict';

async function zeigeJahr(name) {
  const j = await holeJson('/api/jahre/' + encodeURIComponent(name));
  const tabelle = document.getElementById('tabelle');
  tabelle.replaceChildren();
  const zeile = (zellen, kopf) => {
    const tr = document.createElement('tr');
    zellen.forEach((z, i) => {
      const td = document.createElement(kopf ? 'th' : 'td');
      if (i === 0) td.className = 'name';
      td.textContent = z;
      tr.append(td);
    });
    tabelle.append(tr);
  };
  zeile(j.koepfe.map((k, i) => (i === 0 ? j.jahr : k)), true);
  for (const m of j.monate) zeile([m.name, ...m.felder.slice(0, j.koepfe.length - 1)]);
  zeile(['Summe', ...j.koepfe.slice(1).map((_, i) => (j.spaltenSummen[i + 1] ?? ''))]);
  zeile(['Kosten [EU]', j.kosten.gas, j.kosten.wasser, j.kosten.strom]);
  document.body.dataset.jahr = name;
}

document.addEventListener('DOMContentLoaded', async () => {
  const jahre = await holeJson('/api/jahre');
  const auswahl = document.getElementById('jahre');
  for (const n of jahre) auswahl.append(new Option(n, n));
  auswahl.addEventListener('change', () => zeigeJahr(auswahl.value));
  if (jahre.length) await zeigeJahr(jahre[0]);
  document.body.dataset.bereit = '1';
});
