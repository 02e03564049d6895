/*
 * Demo company: the monthly adjustment indexes of its year (series 1 wholesale prices, series 2
 * consumer prices, December before the year included) and two adjustable accounts, so the
 * inflation adjustment report has something to restate.
 */

insert into indices (mes, ano, valor1, valor2, valor3, valor4) values (12, 2025, 8123.45678, 7345.12345, 0, 0);
insert into indices (mes, ano, valor1, valor2, valor3, valor4) values (1, 2026, 8294.04937, 7483.94628, 0, 0);
insert into indices (mes, ano, valor1, valor2, valor3, valor4) values (2, 2026, 8576.04705, 7712.95504, 0, 0);
insert into indices (mes, ano, valor1, valor2, valor3, valor4) values (3, 2026, 8816.17637, 7907.32151, 0, 0);
insert into indices (mes, ano, valor1, valor2, valor3, valor4) values (4, 2026, 9036.58078, 8085.23624, 0, 0);
insert into indices (mes, ano, valor1, valor2, valor3, valor4) values (5, 2026, 9316.71478, 8310.81433, 0, 0);
insert into indices (mes, ano, valor1, valor2, valor3, valor4) values (6, 2026, 9521.68251, 8475.36846, 0, 0);
insert into indices (mes, ano, valor1, valor2, valor3, valor4) values (7, 2026, 9702.59447, 8620.29726, 0, 0);
insert into indices (mes, ano, valor1, valor2, valor3, valor4) values (8, 2026, 9935.45674, 8806.49568, 0, 0);
insert into indices (mes, ano, valor1, valor2, valor3, valor4) values (9, 2026, 10203.71407, 9020.49352, 0, 0);
insert into indices (mes, ano, valor1, valor2, valor3, valor4) values (10, 2026, 10438.39950, 9207.21774, 0, 0);
insert into indices (mes, ano, valor1, valor2, valor3, valor4) values (11, 2026, 10647.16749, 9372.94766, 0, 0);
insert into indices (mes, ano, valor1, valor2, valor3, valor4) values (12, 2026, 10923.99384, 9592.27463, 0, 0);

update cuentas set ajus = 1 where cod in ('0001000100060001', '0003000100010001');

commit;
