/*
 * Schema version 12: the query and report definitions of the four listings (purchases QC,
 * sales QV, providers QP, customers QCL), for new companies and for companies already in
 * use alike. A query that already has rows in DefQuery is left as its users made it.
 *
 * Rows of kind Q: the base statement (Select, From) and the field list (Fields, one entry
 * per key: number|field|user name|type|width|header; a user name "01".."11" reads as the
 * company's concept name). Kind F: one report definition "General" per query, its printed
 * columns (field number|field|title|width|totalize|mask|align), no filter, sorted by the
 * first field. The From line of QC and QV is pointed at the current fiscal year before each
 * listing.
 */

/* Compras */
insert into DefQuery (typ, qry, section, ky, valor)
  select t.typ, t.qry, t.section, t.ky, t.valor from (
  select cast('Q' as varchar(1)) typ, cast('QC' as varchar(31)) qry,
         cast('Select' as varchar(60)) section, cast('0' as varchar(31)) ky,
         cast('*' as varchar(255)) valor from rdb$database
  union all select 'Q', 'QC', 'From', '0', 'pcompras(0,1,1)' from rdb$database
  union all select 'Q', 'QC', 'Fields', '0', '0|FECH|Fecha|date|10|FECHA' from rdb$database
  union all select 'Q', 'QC', 'Fields', '1', '1|MES2|Mes|m/year|8|MES' from rdb$database
  union all select 'Q', 'QC', 'Fields', '2', '2|NUMAS|Asiento|integer|6|ASIENTO' from rdb$database
  union all select 'Q', 'QC', 'Fields', '3', '3|TIPNRO|Comprobante|string|20|COMPROBANTE' from rdb$database
  union all select 'Q', 'QC', 'Fields', '4', '4|PROVE|Proveedor|string|30|PROVEEDOR' from rdb$database
  union all select 'Q', 'QC', 'Fields', '5', '5|CUIT|CUIT|string|13|CUIT' from rdb$database
  union all select 'Q', 'QC', 'Fields', '6', '6|DESCRIP|Detalle|string|30|DETALLE' from rdb$database
  union all select 'Q', 'QC', 'Fields', '7', '7|LOC|Localidad|string|15|LOCALIDAD' from rdb$database
  union all select 'Q', 'QC', 'Fields', '8', '8|PROVINCIA|Provincia|string|12|PROVINCIA' from rdb$database
  union all select 'Q', 'QC', 'Fields', '9', '9|CLAS2|Tipo|string|4|TIPO' from rdb$database
  union all select 'Q', 'QC', 'Fields', '10', '10|IM1|01|float|10|IM1' from rdb$database
  union all select 'Q', 'QC', 'Fields', '11', '11|IM2|02|float|10|IM2' from rdb$database
  union all select 'Q', 'QC', 'Fields', '12', '12|IM3|03|float|10|IM3' from rdb$database
  union all select 'Q', 'QC', 'Fields', '13', '13|IM4|04|float|10|IM4' from rdb$database
  union all select 'Q', 'QC', 'Fields', '14', '14|IM5|05|float|10|IM5' from rdb$database
  union all select 'Q', 'QC', 'Fields', '15', '15|IM6|06|float|10|IM6' from rdb$database
  union all select 'Q', 'QC', 'Fields', '16', '16|IM7|07|float|10|IM7' from rdb$database
  union all select 'Q', 'QC', 'Fields', '17', '17|IM8|08|float|10|IM8' from rdb$database
  union all select 'Q', 'QC', 'Fields', '18', '18|IM9|09|float|10|IM9' from rdb$database
  union all select 'Q', 'QC', 'Fields', '19', '19|IM10|10|float|10|IM10' from rdb$database
  union all select 'Q', 'QC', 'Fields', '20', '20|IM11|11|float|10|IM11' from rdb$database
  union all select 'Q', 'QC', 'Fields', '21', '21|IM12|Total|float|11|TOTAL' from rdb$database
  union all select 'Q', 'QC', 'Fields', '22', '22|IVA|IVA|float|10|IVA' from rdb$database
  union all select 'F', 'QC', 'General', '0', '00|FECH|FECHA|10|0|dd/mm/yyyy|0' from rdb$database
  union all select 'F', 'QC', 'General', '1', '03|TIPNRO|COMPROBANTE|20|0||0' from rdb$database
  union all select 'F', 'QC', 'General', '2', '04|PROVE|PROVEEDOR|30|0||0' from rdb$database
  union all select 'F', 'QC', 'General', '3', '05|CUIT|CUIT|13|0||0' from rdb$database
  union all select 'F', 'QC', 'General', '4', '10|IM1|01|10|1|,0.00;"(",0.00")"; |1' from rdb$database
  union all select 'F', 'QC', 'General', '5', '11|IM2|02|10|1|,0.00;"(",0.00")"; |1' from rdb$database
  union all select 'F', 'QC', 'General', '6', '12|IM3|03|10|1|,0.00;"(",0.00")"; |1' from rdb$database
  union all select 'F', 'QC', 'General', '7', '21|IM12|TOTAL|11|1|,0.00;"(",0.00")"; |1' from rdb$database
  union all select 'F', 'QC', 'General', 'WhereClause', '' from rdb$database
  union all select 'F', 'QC', 'General', 'OrderByClause', '000' from rdb$database
  ) t
  where not exists (select 1 from DefQuery d where d.qry = 'QC');
commit;

/* Ventas */
insert into DefQuery (typ, qry, section, ky, valor)
  select t.typ, t.qry, t.section, t.ky, t.valor from (
  select cast('Q' as varchar(1)) typ, cast('QV' as varchar(31)) qry,
         cast('Select' as varchar(60)) section, cast('0' as varchar(31)) ky,
         cast('*' as varchar(255)) valor from rdb$database
  union all select 'Q', 'QV', 'From', '0', 'pcompras(0,2,1)' from rdb$database
  union all select 'Q', 'QV', 'Fields', '0', '0|FECH|Fecha|date|10|FECHA' from rdb$database
  union all select 'Q', 'QV', 'Fields', '1', '1|MES2|Mes|m/year|8|MES' from rdb$database
  union all select 'Q', 'QV', 'Fields', '2', '2|NUMAS|Asiento|integer|6|ASIENTO' from rdb$database
  union all select 'Q', 'QV', 'Fields', '3', '3|TIPNRO|Comprobante|string|20|COMPROBANTE' from rdb$database
  union all select 'Q', 'QV', 'Fields', '4', '4|PROVE|Cliente|string|30|CLIENTE' from rdb$database
  union all select 'Q', 'QV', 'Fields', '5', '5|CUIT|CUIT|string|13|CUIT' from rdb$database
  union all select 'Q', 'QV', 'Fields', '6', '6|DESCRIP|Detalle|string|30|DETALLE' from rdb$database
  union all select 'Q', 'QV', 'Fields', '7', '7|LOC|Localidad|string|15|LOCALIDAD' from rdb$database
  union all select 'Q', 'QV', 'Fields', '8', '8|PROVINCIA|Provincia|string|12|PROVINCIA' from rdb$database
  union all select 'Q', 'QV', 'Fields', '9', '9|CLAS2|Tipo|string|4|TIPO' from rdb$database
  union all select 'Q', 'QV', 'Fields', '10', '10|IM1|01|float|10|IM1' from rdb$database
  union all select 'Q', 'QV', 'Fields', '11', '11|IM2|02|float|10|IM2' from rdb$database
  union all select 'Q', 'QV', 'Fields', '12', '12|IM3|03|float|10|IM3' from rdb$database
  union all select 'Q', 'QV', 'Fields', '13', '13|IM4|04|float|10|IM4' from rdb$database
  union all select 'Q', 'QV', 'Fields', '14', '14|IM5|05|float|10|IM5' from rdb$database
  union all select 'Q', 'QV', 'Fields', '15', '15|IM6|06|float|10|IM6' from rdb$database
  union all select 'Q', 'QV', 'Fields', '16', '16|IM7|07|float|10|IM7' from rdb$database
  union all select 'Q', 'QV', 'Fields', '17', '17|IM8|08|float|10|IM8' from rdb$database
  union all select 'Q', 'QV', 'Fields', '18', '18|IM9|09|float|10|IM9' from rdb$database
  union all select 'Q', 'QV', 'Fields', '19', '19|IM10|10|float|10|IM10' from rdb$database
  union all select 'Q', 'QV', 'Fields', '20', '20|IM11|11|float|10|IM11' from rdb$database
  union all select 'Q', 'QV', 'Fields', '21', '21|IM12|Total|float|11|TOTAL' from rdb$database
  union all select 'Q', 'QV', 'Fields', '22', '22|IVA|IVA|float|10|IVA' from rdb$database
  union all select 'F', 'QV', 'General', '0', '00|FECH|FECHA|10|0|dd/mm/yyyy|0' from rdb$database
  union all select 'F', 'QV', 'General', '1', '03|TIPNRO|COMPROBANTE|20|0||0' from rdb$database
  union all select 'F', 'QV', 'General', '2', '04|PROVE|CLIENTE|30|0||0' from rdb$database
  union all select 'F', 'QV', 'General', '3', '05|CUIT|CUIT|13|0||0' from rdb$database
  union all select 'F', 'QV', 'General', '4', '10|IM1|01|10|1|,0.00;"(",0.00")"; |1' from rdb$database
  union all select 'F', 'QV', 'General', '5', '11|IM2|02|10|1|,0.00;"(",0.00")"; |1' from rdb$database
  union all select 'F', 'QV', 'General', '6', '12|IM3|03|10|1|,0.00;"(",0.00")"; |1' from rdb$database
  union all select 'F', 'QV', 'General', '7', '21|IM12|TOTAL|11|1|,0.00;"(",0.00")"; |1' from rdb$database
  union all select 'F', 'QV', 'General', 'WhereClause', '' from rdb$database
  union all select 'F', 'QV', 'General', 'OrderByClause', '000' from rdb$database
  ) t
  where not exists (select 1 from DefQuery d where d.qry = 'QV');
commit;

/* Proveedores */
insert into DefQuery (typ, qry, section, ky, valor)
  select t.typ, t.qry, t.section, t.ky, t.valor from (
  select cast('Q' as varchar(1)) typ, cast('QP' as varchar(31)) qry,
         cast('Select' as varchar(60)) section, cast('0' as varchar(31)) ky,
         cast('*' as varchar(255)) valor from rdb$database
  union all select 'Q', 'QP', 'From', '0', 'pprov(1)' from rdb$database
  union all select 'Q', 'QP', 'Fields', '0', '0|COD2|Cuenta|string|10|CUENTA' from rdb$database
  union all select 'Q', 'QP', 'Fields', '1', '1|CUENTA|Nombre|string|30|NOMBRE' from rdb$database
  union all select 'Q', 'QP', 'Fields', '2', '2|RESPIVA|Cond. IVA|string|6|IVA' from rdb$database
  union all select 'Q', 'QP', 'Fields', '3', '3|DOC|CUIT / Documento|string|13|CUIT / DOC.' from rdb$database
  union all select 'Q', 'QP', 'Fields', '4', '4|DOMIC|Domicilio|string|25|DOMICILIO' from rdb$database
  union all select 'Q', 'QP', 'Fields', '5', '5|LOC|Localidad|string|15|LOCALIDAD' from rdb$database
  union all select 'Q', 'QP', 'Fields', '6', '6|PROVINCIA|Provincia|string|12|PROVINCIA' from rdb$database
  union all select 'Q', 'QP', 'Fields', '7', '7|CPOST|C.P.|string|6|C.P.' from rdb$database
  union all select 'Q', 'QP', 'Fields', '8', '8|TELEF|Tel.|string|15|TEL.' from rdb$database
  union all select 'Q', 'QP', 'Fields', '9', '9|EMAIL|E-mail|string|20|E-MAIL' from rdb$database
  union all select 'F', 'QP', 'General', '0', '00|COD2|CUENTA|10|0||0' from rdb$database
  union all select 'F', 'QP', 'General', '1', '01|CUENTA|NOMBRE|30|0||0' from rdb$database
  union all select 'F', 'QP', 'General', '2', '02|RESPIVA|IVA|6|0||0' from rdb$database
  union all select 'F', 'QP', 'General', '3', '03|DOC|CUIT / DOC.|13|0||0' from rdb$database
  union all select 'F', 'QP', 'General', '4', '05|LOC|LOCALIDAD|15|0||0' from rdb$database
  union all select 'F', 'QP', 'General', '5', '08|TELEF|TEL.|15|0||0' from rdb$database
  union all select 'F', 'QP', 'General', 'WhereClause', '' from rdb$database
  union all select 'F', 'QP', 'General', 'OrderByClause', '000' from rdb$database
  ) t
  where not exists (select 1 from DefQuery d where d.qry = 'QP');
commit;

/* Clientes */
insert into DefQuery (typ, qry, section, ky, valor)
  select t.typ, t.qry, t.section, t.ky, t.valor from (
  select cast('Q' as varchar(1)) typ, cast('QCL' as varchar(31)) qry,
         cast('Select' as varchar(60)) section, cast('0' as varchar(31)) ky,
         cast('*' as varchar(255)) valor from rdb$database
  union all select 'Q', 'QCL', 'From', '0', 'pprov(2)' from rdb$database
  union all select 'Q', 'QCL', 'Fields', '0', '0|COD2|Cuenta|string|10|CUENTA' from rdb$database
  union all select 'Q', 'QCL', 'Fields', '1', '1|CUENTA|Nombre|string|30|NOMBRE' from rdb$database
  union all select 'Q', 'QCL', 'Fields', '2', '2|RESPIVA|Cond. IVA|string|6|IVA' from rdb$database
  union all select 'Q', 'QCL', 'Fields', '3', '3|DOC|CUIT / Documento|string|13|CUIT / DOC.' from rdb$database
  union all select 'Q', 'QCL', 'Fields', '4', '4|DOMIC|Domicilio|string|25|DOMICILIO' from rdb$database
  union all select 'Q', 'QCL', 'Fields', '5', '5|LOC|Localidad|string|15|LOCALIDAD' from rdb$database
  union all select 'Q', 'QCL', 'Fields', '6', '6|PROVINCIA|Provincia|string|12|PROVINCIA' from rdb$database
  union all select 'Q', 'QCL', 'Fields', '7', '7|CPOST|C.P.|string|6|C.P.' from rdb$database
  union all select 'Q', 'QCL', 'Fields', '8', '8|TELEF|Tel.|string|15|TEL.' from rdb$database
  union all select 'Q', 'QCL', 'Fields', '9', '9|EMAIL|E-mail|string|20|E-MAIL' from rdb$database
  union all select 'F', 'QCL', 'General', '0', '00|COD2|CUENTA|10|0||0' from rdb$database
  union all select 'F', 'QCL', 'General', '1', '01|CUENTA|NOMBRE|30|0||0' from rdb$database
  union all select 'F', 'QCL', 'General', '2', '02|RESPIVA|IVA|6|0||0' from rdb$database
  union all select 'F', 'QCL', 'General', '3', '03|DOC|CUIT / DOC.|13|0||0' from rdb$database
  union all select 'F', 'QCL', 'General', '4', '05|LOC|LOCALIDAD|15|0||0' from rdb$database
  union all select 'F', 'QCL', 'General', '5', '08|TELEF|TEL.|15|0||0' from rdb$database
  union all select 'F', 'QCL', 'General', 'WhereClause', '' from rdb$database
  union all select 'F', 'QCL', 'General', 'OrderByClause', '000' from rdb$database
  ) t
  where not exists (select 1 from DefQuery d where d.qry = 'QCL');
commit;
