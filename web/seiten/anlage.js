// The plant drawing, filled from each state Warmex pushes.
'use strict';

let abstand = 0;  // Warmex's clock minus this one's, so that the PC time is Warmex's

function zeige(s) {
  for (const [id, text] of Object.entries(s.anzeige)) setzeText(id === 'Command19' || id === 'Command20' ? id + '-text' : id, text);
  const an = s.an;
  const lampe = (id, ein) => document.getElementById(id).classList.toggle('an', ein);
  lampe('Shape2', an.wasserpumpe); lampe('Command6', an.wasserpumpe);
  lampe('Shape4', an.brenner); lampe('Command7', an.brenner); lampe('Flamme', an.brenner);
  lampe('Shape3', an.heizpumpe); lampe('Command9', an.heizpumpe);
  lampe('Command3', an.notbetrieb);
  lampe('Shape5', an.wasserTag); lampe('Command13', an.wasserTag); lampe('Command14', !an.wasserTag);
  lampe('Shape9', an.heizenTag); lampe('Command18', an.heizenTag); lampe('Command17', !an.heizenTag);
  lampe('Command2', an.winter); lampe('Command4', !an.winter);
  const leitung = document.getElementById('leitung');
  leitung.textContent = s.leitung.text;
  leitung.classList.toggle('sichtbar', s.leitung.text !== '');
  document.getElementById('Command15').classList.toggle('verloren', s.leitung.text !== '');
  setzeText('Command15-text', s.leitung.simulation ? 'Simulation' : 'Kopplung ' + s.leitung.einstellung);
  if (s.pc) abstand = Date.parse(s.pc) - Date.now();
  document.body.dataset.vAntworten = s.vAntworten;
  document.body.dataset.pAntworten = s.pAntworten;
}

function uhr() {
  const jetzt = new Date(Date.now() + abstand);
  setzeText('Text1', uhrzeit(jetzt));
  setzeText('Text16', datum(jetzt));
}

document.addEventListener('DOMContentLoaded', () => {
  abonniere({ zustand: zeige });
  uhr();
  setInterval(uhr, 1000);
});
