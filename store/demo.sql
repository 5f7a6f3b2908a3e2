/* Demo store: a small self-service shop to try the import on. Applied after schema.sql.
   Two active price lists and one inactive; warehouse 0 (the general one, not shown) plus
   two active warehouses and one inactive. */

INSERT INTO "Precios" ("Precio", "Nombre", "Status") VALUES (1, 'Publico', 1);
INSERT INTO "Precios" ("Precio", "Nombre", "Status") VALUES (2, 'Mayoreo', 1);
INSERT INTO "Precios" ("Precio", "Nombre", "Status") VALUES (3, 'Especial', 0);

INSERT INTO "almacenes" ("Almacen", "Nombre", "Direccion", "Status") VALUES (0, 'General', '', 0);
INSERT INTO "almacenes" ("Almacen", "Nombre", "Direccion", "Status") VALUES (1, 'Matriz', 'AV. JUÁREZ 120, CENTRO', 1);
INSERT INTO "almacenes" ("Almacen", "Nombre", "Direccion", "Status") VALUES (2, 'Bodega', 'CALLE PEÑA 45, INDUSTRIAL', 1);
INSERT INTO "almacenes" ("Almacen", "Nombre", "Direccion", "Status") VALUES (3, 'Sucursal Norte', 'BLVD. NORTE 800', 0);

INSERT INTO "Sistema" ("Sistema", "Empresa", "RFC", "Tipo_Margen", "Iva_Default", "Version_BD")
    VALUES (1, 'ABARROTES LA CAÑADA SA DE CV', 'ACA010101AB1', 0, 16, '2024.1');

INSERT INTO "Productos_Usos" ("Uso", "Nombre") VALUES (1, 'VENTA');
INSERT INTO "Productos_Usos" ("Uso", "Nombre") VALUES (2, 'INSUMO');
INSERT INTO "Productos_Usos" ("Uso", "Nombre") VALUES (3, 'CONSUMO INTERNO');

INSERT INTO "Productos_Tipos" ("Tipo", "Nombre") VALUES (1, 'INVENTARIO');
INSERT INTO "Productos_Tipos" ("Tipo", "Nombre") VALUES (2, 'SERVICIO');
INSERT INTO "Productos_Tipos" ("Tipo", "Nombre") VALUES (3, 'KIT');
INSERT INTO "Productos_Tipos" ("Tipo", "Nombre") VALUES (4, 'RECETA');

INSERT INTO "Unidades" ("Unidad", "Descripcion") VALUES ('PZA', 'PIEZA');
INSERT INTO "Unidades" ("Unidad", "Descripcion") VALUES ('KG', 'KILOGRAMO');
INSERT INTO "Unidades" ("Unidad", "Descripcion") VALUES ('GR', 'GRAMO');
INSERT INTO "Unidades" ("Unidad", "Descripcion") VALUES ('LT', 'LITRO');
INSERT INTO "Unidades" ("Unidad", "Descripcion") VALUES ('ML', 'MILILITRO');
INSERT INTO "Unidades" ("Unidad", "Descripcion") VALUES ('CAJA', 'CAJA');
INSERT INTO "Unidades" ("Unidad", "Descripcion") VALUES ('PAQ', 'PAQUETE');
INSERT INTO "Unidades" ("Unidad", "Descripcion") VALUES ('BOLSA', 'BOLSA');
INSERT INTO "Unidades" ("Unidad", "Descripcion") VALUES ('DOC', 'DOCENA');
INSERT INTO "Unidades" ("Unidad", "Descripcion") VALUES ('MT', 'METRO');

/* A slice of the SAT product and service catalogue */
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (1, '01010101', 'No existe en el catálogo');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (2, '10121800', 'Alimento para perros y gatos');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (3, '14111704', 'Papel higiénico');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (4, '14111705', 'Servilletas de papel');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (5, '24111503', 'Bolsas plásticas');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (6, '25172504', 'Llantas para automóviles');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (7, '39101600', 'Lámparas y bombillas');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (8, '42131601', 'Guantes desechables');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (9, '44121600', 'Suministros de escritorio');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (10, '47131800', 'Soluciones de limpieza y desinfección');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (11, '47131830', 'Detergentes');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (12, '50111513', 'Carne de res mínimamente procesada');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (13, '50112004', 'Pollo procesado');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (14, '50131700', 'Productos de leche y mantequilla');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (15, '50131800', 'Queso');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (16, '50131600', 'Huevos y sustitutos');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (17, '50151513', 'Aceites vegetales comestibles');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (18, '50161509', 'Azúcar natural o productos endulzantes');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (19, '50161813', 'Chocolate y sustitutos de chocolate');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (20, '50171550', 'Sal de mesa');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (21, '50181900', 'Pan, galletas y pastelitos dulces');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (22, '50192100', 'Botanas');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (23, '50192303', 'Mermeladas y jaleas');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (24, '50201706', 'Café');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (25, '50201712', 'Té');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (26, '50202203', 'Cerveza');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (27, '50202301', 'Agua embotellada');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (28, '50202306', 'Refrescos');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (29, '50202310', 'Jugos de fruta');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (30, '50221101', 'Cereales procesados');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (31, '50301500', 'Frutas frescas');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (32, '50401500', 'Verduras frescas');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (33, '51241200', 'Analgésicos');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (34, '52151502', 'Vasos desechables');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (35, '52151503', 'Tapas desechables para vasos');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (36, '53131608', 'Jabones');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (37, '53131502', 'Pasta dental');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (38, '53131628', 'Champú');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (39, '60121100', 'Papel para manualidades');
INSERT INTO "ProductosSAT" ("ID", "ClaveSAT", "Descripcion") VALUES (40, '90101501', 'Restaurantes y servicios de comida');

INSERT INTO "Grupos" ("Grupo", "Nombre", "Status", "Comision", "FechaUltimaModificacion", "FechaAlta", "Familia") VALUES (1, 'ACEITES', 1, 0, DATE '2024-01-15', DATE '2024-01-15', 1);
INSERT INTO "Grupos" ("Grupo", "Nombre", "Status", "Comision", "FechaUltimaModificacion", "FechaAlta", "Familia") VALUES (2, 'REFRESCOS', 1, 0, DATE '2024-01-15', DATE '2024-01-15', 1);
INSERT INTO "Grupos" ("Grupo", "Nombre", "Status", "Comision", "FechaUltimaModificacion", "FechaAlta", "Familia") VALUES (3, 'LÁCTEOS', 1, 0, DATE '2024-01-15', DATE '2024-01-15', 1);
INSERT INTO "Grupos" ("Grupo", "Nombre", "Status", "Comision", "FechaUltimaModificacion", "FechaAlta", "Familia") VALUES (4, 'DULCERÍA', 1, 0, DATE '2024-01-15', DATE '2024-01-15', 1);
INSERT INTO "Grupos" ("Grupo", "Nombre", "Status", "Comision", "FechaUltimaModificacion", "FechaAlta", "Familia") VALUES (5, 'CAFETERÍA', 1, 0, DATE '2024-01-15', DATE '2024-01-15', 1);
INSERT INTO "Grupos" ("Grupo", "Nombre", "Status", "Comision", "FechaUltimaModificacion", "FechaAlta", "Familia") VALUES (6, 'LIMPIEZA', 1, 0, DATE '2024-01-15', DATE '2024-01-15', 1);
INSERT INTO "Grupos" ("Grupo", "Nombre", "Status", "Comision", "FechaUltimaModificacion", "FechaAlta", "Familia") VALUES (7, 'DESECHABLES', 1, 0, DATE '2024-01-15', DATE '2024-01-15', 1);
INSERT INTO "Grupos" ("Grupo", "Nombre", "Status", "Comision", "FechaUltimaModificacion", "FechaAlta", "Familia") VALUES (8, 'ENDULZANTES', 1, 0, DATE '2024-01-15', DATE '2024-01-15', 1);

INSERT INTO "Divisiones" ("Division", "Nombre", "Status") VALUES (1, 'ABARROTES', 1);
INSERT INTO "Divisiones" ("Division", "Nombre", "Status") VALUES (2, 'BEBIDAS', 1);
INSERT INTO "Divisiones" ("Division", "Nombre", "Status") VALUES (3, 'PERECEDEROS', 1);
INSERT INTO "Divisiones" ("Division", "Nombre", "Status") VALUES (4, 'HOGAR', 1);
ALTER SEQUENCE GEN_DIVISIONES RESTART WITH 4;

INSERT INTO "Marcas" ("Posicion", "Marca") VALUES (1, 'GENERICA');
INSERT INTO "Marcas" ("Posicion", "Marca") VALUES (1, 'PATRONA');
INSERT INTO "Marcas" ("Posicion", "Marca") VALUES (1, 'ÑANDÚ');
INSERT INTO "Marcas" ("Posicion", "Marca") VALUES (1, 'LA CAÑADA');
INSERT INTO "Marcas" ("Posicion", "Marca") VALUES (1, 'CAFÉ SIERRA');

INSERT INTO "Ubicaciones" ("Ubicacion", "Descripcion") VALUES ('S/U', 'SIN UBICACION');
INSERT INTO "Ubicaciones" ("Ubicacion", "Descripcion") VALUES ('PASILLO 1', 'PASILLO 1');
INSERT INTO "Ubicaciones" ("Ubicacion", "Descripcion") VALUES ('PASILLO 2', 'PASILLO 2');
INSERT INTO "Ubicaciones" ("Ubicacion", "Descripcion") VALUES ('PASILLO 3', 'PASILLO 3');
INSERT INTO "Ubicaciones" ("Ubicacion", "Descripcion") VALUES ('REFRIGERADOR', 'REFRIGERADOR');
INSERT INTO "Ubicaciones" ("Ubicacion", "Descripcion") VALUES ('CAJA', 'JUNTO A CAJA');
INSERT INTO "Ubicaciones" ("Ubicacion", "Descripcion") VALUES ('BODEGA', 'BODEGA');

INSERT INTO "Zonas" ("Zona", "Nombre", "Status") VALUES (1, 'OMX', 1);
INSERT INTO "Zonas" ("Zona", "Nombre", "Status") VALUES (2, 'CENTRO', 1);
ALTER SEQUENCE GEN_ZONAS RESTART WITH 2;

/* The demo's only agent logs in as OMX; it has no password of its own. */
INSERT INTO "Empleados" ("Empleado", "Nombre", "Apellido_Paterno", "Apellido_Materno", "Direccion", "Telefono", "Fecha_Entrada", "Fecha_Vencimiento", "Edad", "Usuario", "Password", "Puesto", "Area_Trabajo", "Acumulado", "Comision", "Status")
    VALUES (1, 'OMAR', 'MUÑOZ', 'XOCHIPA', 'CALLE PEÑA 45', '2221234567', TIMESTAMP '2024-01-15 00:00:00', TIMESTAMP '2024-01-15 00:00:00', 30, 'OMX', '', 'GERENTE', 'VENTAS', 0, 1, 1);

INSERT INTO "Clientes" ("Cliente", "ClavClie", "Nombre", "Apellido_Paterno", "Apellido_Materno", "Razon_Social", "RFC", "Curp", "Direccion", "Colonia", "Cp", "Ciudad", "Estado", "Telefono_1", "Telefono_2", "Celular", "Email", "Condicion_de_Pago", "Ultima_Compra", "Ultimo_Pago", "Cumple", "Fecha_Cambio", "Saldo_Actual", "Saldo_Acumulado", "Saldo_Inicial", "Limite_Saldo", "Limite", "Inicial", "Cliente_Bloqueado", "Precio", "Descuento", "Comision", "PlazoCxC", "Kilometraje", "Empleado", "Zona", "Pers_Pagos", "Pers_Ventas", "Pers_Aten", "Observaciones", "NumCtaPagoTD", "FormaPago", "Clave_Forma_Pago", "Condicion_CFDI", "UsoCFDI", "Status")
    VALUES (1, '1', 'PUBLICO', 'EN', 'GENERAL', 'PUBLICO EN GENERAL', 'XAXX010101000', '', 'CONOCIDO', 'CENTRO', '72000', 'PUEBLA', 'PUEBLA', '', '', '', '', 'CONTADO', DATE '2024-01-15', DATE '2024-01-15', DATE '2024-01-15', DATE '2024-01-15', 0, 0, 0, 0, 0, 0, '', '1', 0, 0, 0, 0, 1, 1, '', '', '', '', 'No Aplica', 'Efectivo', '01', 'PUE', 'S01', 1);
INSERT INTO "Clientes" ("Cliente", "ClavClie", "Nombre", "Apellido_Paterno", "Apellido_Materno", "Razon_Social", "RFC", "Curp", "Direccion", "Colonia", "Cp", "Ciudad", "Estado", "Telefono_1", "Telefono_2", "Celular", "Email", "Condicion_de_Pago", "Ultima_Compra", "Ultimo_Pago", "Cumple", "Fecha_Cambio", "Saldo_Actual", "Saldo_Acumulado", "Saldo_Inicial", "Limite_Saldo", "Limite", "Inicial", "Cliente_Bloqueado", "Precio", "Descuento", "Comision", "PlazoCxC", "Kilometraje", "Empleado", "Zona", "Pers_Pagos", "Pers_Ventas", "Pers_Aten", "Observaciones", "NumCtaPagoTD", "FormaPago", "Clave_Forma_Pago", "Condicion_CFDI", "UsoCFDI", "Status")
    VALUES (2, '2', 'JOSÉ', 'NÚÑEZ', 'PEÑA', 'TIENDITA DOÑA LUPE', 'NUPJ800101AB2', '', 'AV. REFORMA 300', 'LA PAZ', '72160', 'PUEBLA', 'PUEBLA', '2225550101', '', '2225550101', 'dona.lupe@example.com', 'CREDITO', DATE '2024-01-15', DATE '2024-01-15', DATE '1980-01-01', DATE '2024-01-15', 0, 0, 0, 5000, 0, 0, '', '2', 0, 0, 15, 0, 1, 2, '', '', '', '', 'No Aplica', 'Efectivo', '01', 'PUE', 'G01', 1);
ALTER SEQUENCE GEN_CLIENTES RESTART WITH 2;

INSERT INTO "Proveedores" ("Proveedor", "Nombre", "Apellido_Paterno", "Apellido_Materno", "Razon_Social", "RFC", "Direccion", "Colonia", "Cp", "Ciudad", "Estado", "Telefono_1", "Email", "Condicion_Pago", "Plazo", "Saldo_Actual", "Saldo_Acumulado", "Proveedor_Bloqueado", "FechaUltimaModificacion", "FechaAlta", "Ultima_Compra", "Ultimo_Pago", "Status")
    VALUES (1, 'MARIO', 'IBÁÑEZ', 'SOLÍS', 'DISTRIBUIDORA DEL GOLFO SA DE CV', 'DGO9901014K7', 'CARRETERA FEDERAL KM 12', 'INDUSTRIAL', '72300', 'PUEBLA', 'PUEBLA', '2227770000', 'ventas@example.com', 'CREDITO', 30, 0, 0, '', DATE '2024-01-15', DATE '2024-01-15', DATE '2024-01-15', DATE '2024-01-15', 1);

INSERT INTO "Tipo_Caracteristicas" ("Id", "Descripcion") VALUES (1, 'COLOR');
INSERT INTO "Caracteristicas" ("Id", "Clave", "Descripcion", "Tipo") VALUES (1, 'ROJ', 'ROJO', 1);
ALTER SEQUENCE GEN_TIPO_CARACTERISTICAS RESTART WITH 1;
ALTER SEQUENCE GEN_CARACTERISTICAS RESTART WITH 1;

/* Characteristics of the car-stereo kind, so the characteristics template (group ESTEREO,
   CDB "CARATULA DESMONTABLE" of type AUDIO) runs on the demo: Verificar finds the type and
   creates the group and the characteristic. The presentations template's unit PAQ is a unit
   of the demo (see Unidades). */
INSERT INTO "Tipo_Caracteristicas" ("Id", "Descripcion") VALUES (2, 'AUDIO');
INSERT INTO "Tipo_Caracteristicas" ("Id", "Descripcion") VALUES (3, 'TAMAÑO');
INSERT INTO "Caracteristicas" ("Id", "Clave", "Descripcion", "Tipo") VALUES (2, 'BT', 'BLUETOOTH', 2);
INSERT INTO "Caracteristicas" ("Id", "Clave", "Descripcion", "Tipo") VALUES (3, 'USB', 'ENTRADA USB', 2);
INSERT INTO "Caracteristicas" ("Id", "Clave", "Descripcion", "Tipo") VALUES (4, 'CHI', 'CHICO', 3);
INSERT INTO "Caracteristicas" ("Id", "Clave", "Descripcion", "Tipo") VALUES (5, 'GDE', 'GRANDE', 3);
INSERT INTO "Caracteristicas_Grupo" ("Caracteristica", "Grupo") VALUES (4, 2);
INSERT INTO "Caracteristicas_Grupo" ("Caracteristica", "Grupo") VALUES (5, 2);
ALTER SEQUENCE GEN_TIPO_CARACTERISTICAS RESTART WITH 3;
ALTER SEQUENCE GEN_CARACTERISTICAS RESTART WITH 5;

/* Products, with their stock in warehouses 1 and 2, a presentation in their own unit,
   one cost row and one price per price list. */

INSERT INTO "Productos" ("Producto", "Clave_Producto", "Descripcion", "Descripcion1", "Grupo", "Division", "Marca", "Medida", "MedidaCompra", "Codigo_Barra", "Ubicacion", "Tipo_de_Producto", "Clasif1", "Clasif2", "Clasif3", "ClaveSAT", "Permitir_Negativos", "Status", "Comision", "Rangos", "Moneda", "MonedaCompra", "PesoTeorico", "PuntosCanje", "FechaUltimamodificacion")
    VALUES (1, 'REF600', 'REFRESCO COLA 600 ML', 'REFRESCO SABOR COLA BOTELLA 600 ML', 2, 2, 'GENERICA', 'PZA', 'PZA', '7501055300120', 'PASILLO 1', 'INVENTARIO', 'VENTA', 'NORMAL', '', '50202306', 'N', 1, 0, 'S', '1', 1, 0, 0, DATE '2024-01-15');
INSERT INTO "Productos" ("Producto", "Clave_Producto", "Descripcion", "Descripcion1", "Grupo", "Division", "Marca", "Medida", "MedidaCompra", "Codigo_Barra", "Ubicacion", "Tipo_de_Producto", "Clasif1", "Clasif2", "Clasif3", "ClaveSAT", "Permitir_Negativos", "Status", "Comision", "Rangos", "Moneda", "MonedaCompra", "PesoTeorico", "PuntosCanje", "FechaUltimamodificacion")
    VALUES (2, 'ACE1L', 'ACEITE DE CANOLA 1 LT', 'ACEITE COMESTIBLE DE CANOLA BOTELLA 1 LT', 1, 1, 'PATRONA', 'PZA', 'PZA', '7501234567890', 'PASILLO 2', 'INVENTARIO', 'VENTA', 'NORMAL', '', '50151513', 'N', 1, 0, 'S', '1', 1, 0, 0, DATE '2024-01-15');
INSERT INTO "Productos" ("Producto", "Clave_Producto", "Descripcion", "Descripcion1", "Grupo", "Division", "Marca", "Medida", "MedidaCompra", "Codigo_Barra", "Ubicacion", "Tipo_de_Producto", "Clasif1", "Clasif2", "Clasif3", "ClaveSAT", "Permitir_Negativos", "Status", "Comision", "Rangos", "Moneda", "MonedaCompra", "PesoTeorico", "PuntosCanje", "FechaUltimamodificacion")
    VALUES (3, 'AZU1K', 'AZÚCAR DE CAÑA 1 KG', 'AZÚCAR ESTÁNDAR DE CAÑA BOLSA 1 KG', 8, 1, 'LA CAÑADA', 'KG', 'KG', '7501000611010', 'PASILLO 2', 'INVENTARIO', 'VENTA', 'NORMAL', '', '50161509', 'S', 1, 0, 'S', '1', 1, 0, 0, DATE '2024-01-15');
INSERT INTO "Productos" ("Producto", "Clave_Producto", "Descripcion", "Descripcion1", "Grupo", "Division", "Marca", "Medida", "MedidaCompra", "Codigo_Barra", "Ubicacion", "Tipo_de_Producto", "Clasif1", "Clasif2", "Clasif3", "ClaveSAT", "Permitir_Negativos", "Status", "Comision", "Rangos", "Moneda", "MonedaCompra", "PesoTeorico", "PuntosCanje", "FechaUltimamodificacion")
    VALUES (4, 'LECHE1L', 'LECHE ENTERA 1 LT', 'LECHE ENTERA ULTRAPASTEURIZADA 1 LT', 3, 3, 'GENERICA', 'PZA', 'PZA', '7501020515012', 'REFRIGERADOR', 'INVENTARIO', 'VENTA', 'NORMAL', '', '50131700', 'N', 1, 0, 'S', '1', 1, 0, 0, DATE '2024-01-15');
INSERT INTO "Productos" ("Producto", "Clave_Producto", "Descripcion", "Descripcion1", "Grupo", "Division", "Marca", "Medida", "MedidaCompra", "Codigo_Barra", "Ubicacion", "Tipo_de_Producto", "Clasif1", "Clasif2", "Clasif3", "ClaveSAT", "Permitir_Negativos", "Status", "Comision", "Rangos", "Moneda", "MonedaCompra", "PesoTeorico", "PuntosCanje", "FechaUltimamodificacion")
    VALUES (5, 'QUESOFR', 'QUESO FRESCO', 'QUESO FRESCO DE VACA A GRANEL', 3, 3, 'GENERICA', 'KG', 'KG', '', 'REFRIGERADOR', 'INVENTARIO', 'VENTA', 'NORMAL', '', '50131800', 'S', 1, 0, 'S', '1', 1, 0, 0, DATE '2024-01-15');
INSERT INTO "Productos" ("Producto", "Clave_Producto", "Descripcion", "Descripcion1", "Grupo", "Division", "Marca", "Medida", "MedidaCompra", "Codigo_Barra", "Ubicacion", "Tipo_de_Producto", "Clasif1", "Clasif2", "Clasif3", "ClaveSAT", "Permitir_Negativos", "Status", "Comision", "Rangos", "Moneda", "MonedaCompra", "PesoTeorico", "PuntosCanje", "FechaUltimamodificacion")
    VALUES (6, 'CHOC40', 'CHOCOLATE ÑANDÚ 40 GR', 'BARRA DE CHOCOLATE CON LECHE 40 GR', 4, 1, 'ÑANDÚ', 'PZA', 'PZA', '7502230941127', 'CAJA', 'INVENTARIO', 'VENTA', 'NORMAL', '', '50161813', 'N', 1, 0, 'S', '1', 1, 0, 0, DATE '2024-01-15');
INSERT INTO "Productos" ("Producto", "Clave_Producto", "Descripcion", "Descripcion1", "Grupo", "Division", "Marca", "Medida", "MedidaCompra", "Codigo_Barra", "Ubicacion", "Tipo_de_Producto", "Clasif1", "Clasif2", "Clasif3", "ClaveSAT", "Permitir_Negativos", "Status", "Comision", "Rangos", "Moneda", "MonedaCompra", "PesoTeorico", "PuntosCanje", "FechaUltimamodificacion")
    VALUES (7, 'JAB150', 'JABÓN DE TOCADOR 150 GR', 'JABÓN DE TOCADOR AROMA AVENA 150 GR', 6, 4, 'GENERICA', 'PZA', 'PZA', '7501026027505', 'PASILLO 3', 'INVENTARIO', 'VENTA', 'NORMAL', '', '53131608', 'N', 1, 0, 'S', '1', 1, 0, 0, DATE '2024-01-15');
INSERT INTO "Productos" ("Producto", "Clave_Producto", "Descripcion", "Descripcion1", "Grupo", "Division", "Marca", "Medida", "MedidaCompra", "Codigo_Barra", "Ubicacion", "Tipo_de_Producto", "Clasif1", "Clasif2", "Clasif3", "ClaveSAT", "Permitir_Negativos", "Status", "Comision", "Rangos", "Moneda", "MonedaCompra", "PesoTeorico", "PuntosCanje", "FechaUltimamodificacion")
    VALUES (8, 'PAPEL4', 'PAPEL HIGIÉNICO 4 ROLLOS', 'PAPEL HIGIÉNICO DOBLE HOJA PAQUETE CON 4 ROLLOS', 6, 4, 'GENERICA', 'PAQ', 'PAQ', '7501017360039', 'PASILLO 3', 'INVENTARIO', 'VENTA', 'NORMAL', '', '14111704', 'N', 1, 0, 'S', '1', 1, 0, 0, DATE '2024-01-15');
INSERT INTO "Productos" ("Producto", "Clave_Producto", "Descripcion", "Descripcion1", "Grupo", "Division", "Marca", "Medida", "MedidaCompra", "Codigo_Barra", "Ubicacion", "Tipo_de_Producto", "Clasif1", "Clasif2", "Clasif3", "ClaveSAT", "Permitir_Negativos", "Status", "Comision", "Rangos", "Moneda", "MonedaCompra", "PesoTeorico", "PuntosCanje", "FechaUltimamodificacion")
    VALUES (9, 'CAFEXP', 'CAFÉ EXPRESSO', 'CAFÉ EXPRESSO SENCILLO PARA LLEVAR', 5, 2, 'CAFÉ SIERRA', 'PZA', 'PZA', '', 'S/U', 'RECETA', 'VENTA', 'NORMAL', '', '90101501', 'S', 1, 0, 'S', '1', 1, 0, 0, DATE '2024-01-15');
INSERT INTO "Productos" ("Producto", "Clave_Producto", "Descripcion", "Descripcion1", "Grupo", "Division", "Marca", "Medida", "MedidaCompra", "Codigo_Barra", "Ubicacion", "Tipo_de_Producto", "Clasif1", "Clasif2", "Clasif3", "ClaveSAT", "Permitir_Negativos", "Status", "Comision", "Rangos", "Moneda", "MonedaCompra", "PesoTeorico", "PuntosCanje", "FechaUltimamodificacion")
    VALUES (10, 'VASO4', 'VASO N. 4', 'VASO DE CARTÓN PARA BEBIDA CALIENTE N. 4', 7, 4, 'GENERICA', 'PZA', 'PZA', '', 'BODEGA', 'INVENTARIO', 'INSUMO', 'NORMAL', '', '52151502', 'S', 1, 0, 'S', '1', 1, 0, 0, DATE '2024-01-15');
INSERT INTO "Productos" ("Producto", "Clave_Producto", "Descripcion", "Descripcion1", "Grupo", "Division", "Marca", "Medida", "MedidaCompra", "Codigo_Barra", "Ubicacion", "Tipo_de_Producto", "Clasif1", "Clasif2", "Clasif3", "ClaveSAT", "Permitir_Negativos", "Status", "Comision", "Rangos", "Moneda", "MonedaCompra", "PesoTeorico", "PuntosCanje", "FechaUltimamodificacion")
    VALUES (11, 'TAPA4', 'TAPA N.4', 'TAPA PLÁSTICA PARA VASO N. 4', 7, 4, 'GENERICA', 'PZA', 'PZA', '', 'BODEGA', 'INVENTARIO', 'INSUMO', 'NORMAL', '', '52151503', 'S', 1, 0, 'S', '1', 1, 0, 0, DATE '2024-01-15');
INSERT INTO "Productos" ("Producto", "Clave_Producto", "Descripcion", "Descripcion1", "Grupo", "Division", "Marca", "Medida", "MedidaCompra", "Codigo_Barra", "Ubicacion", "Tipo_de_Producto", "Clasif1", "Clasif2", "Clasif3", "ClaveSAT", "Permitir_Negativos", "Status", "Comision", "Rangos", "Moneda", "MonedaCompra", "PesoTeorico", "PuntosCanje", "FechaUltimamodificacion")
    VALUES (12, 'PODS', 'PODS (CAPSULA)', 'CÁPSULA DE CAFÉ MOLIDO PARA MÁQUINA', 5, 2, 'CAFÉ SIERRA', 'PZA', 'PZA', '7503018830014', 'BODEGA', 'INVENTARIO', 'INSUMO', 'NORMAL', '', '50201706', 'S', 1, 0, 'S', '1', 1, 0, 0, DATE '2024-01-15');

INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (1, 1, 2, 27, 27, DATE '2024-01-15', 100, 5, 10, 'PASILLO 1', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (1, 2, 2, 7, 7, DATE '2024-01-15', 100, 5, 10, 'PASILLO 1', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (2, 1, 1, 30, 30, DATE '2024-01-15', 100, 5, 10, 'PASILLO 2', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (2, 2, 1, 8, 8, DATE '2024-01-15', 100, 5, 10, 'PASILLO 2', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (3, 1, 8, 33, 33, DATE '2024-01-15', 100, 5, 10, 'PASILLO 2', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (3, 2, 8, 9, 9, DATE '2024-01-15', 100, 5, 10, 'PASILLO 2', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (4, 1, 3, 36, 36, DATE '2024-01-15', 100, 5, 10, 'REFRIGERADOR', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (4, 2, 3, 10, 10, DATE '2024-01-15', 100, 5, 10, 'REFRIGERADOR', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (5, 1, 3, 39, 39, DATE '2024-01-15', 100, 5, 10, 'REFRIGERADOR', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (5, 2, 3, 11, 11, DATE '2024-01-15', 100, 5, 10, 'REFRIGERADOR', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (6, 1, 4, 42, 42, DATE '2024-01-15', 100, 5, 10, 'CAJA', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (6, 2, 4, 12, 12, DATE '2024-01-15', 100, 5, 10, 'CAJA', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (7, 1, 6, 45, 45, DATE '2024-01-15', 100, 5, 10, 'PASILLO 3', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (7, 2, 6, 13, 13, DATE '2024-01-15', 100, 5, 10, 'PASILLO 3', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (8, 1, 6, 48, 48, DATE '2024-01-15', 100, 5, 10, 'PASILLO 3', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (8, 2, 6, 14, 14, DATE '2024-01-15', 100, 5, 10, 'PASILLO 3', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (9, 1, 5, 51, 51, DATE '2024-01-15', 100, 5, 10, 'S/U', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (9, 2, 5, 15, 15, DATE '2024-01-15', 100, 5, 10, 'S/U', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (10, 1, 7, 54, 54, DATE '2024-01-15', 100, 5, 10, 'BODEGA', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (10, 2, 7, 16, 16, DATE '2024-01-15', 100, 5, 10, 'BODEGA', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (11, 1, 7, 57, 57, DATE '2024-01-15', 100, 5, 10, 'BODEGA', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (11, 2, 7, 17, 17, DATE '2024-01-15', 100, 5, 10, 'BODEGA', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (12, 1, 5, 60, 60, DATE '2024-01-15', 100, 5, 10, 'BODEGA', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (12, 2, 5, 18, 18, DATE '2024-01-15', 100, 5, 10, 'BODEGA', 1);

INSERT INTO "Presentaciones" ("Presentacion", "Producto", "Unidad", "FactorConversion", "Codigo_Barras", "Porcentaje", "Vender", "Descripcion") VALUES (1, 1, 'PZA', 1, '7501055300120', 0, 'S', 'REFRESCO COLA 600 ML');
INSERT INTO "Presentaciones" ("Presentacion", "Producto", "Unidad", "FactorConversion", "Codigo_Barras", "Porcentaje", "Vender", "Descripcion") VALUES (2, 2, 'PZA', 1, '7501234567890', 0, 'S', 'ACEITE DE CANOLA 1 LT');
INSERT INTO "Presentaciones" ("Presentacion", "Producto", "Unidad", "FactorConversion", "Codigo_Barras", "Porcentaje", "Vender", "Descripcion") VALUES (3, 3, 'KG', 1, '7501000611010', 0, 'S', 'AZÚCAR DE CAÑA 1 KG');
INSERT INTO "Presentaciones" ("Presentacion", "Producto", "Unidad", "FactorConversion", "Codigo_Barras", "Porcentaje", "Vender", "Descripcion") VALUES (4, 4, 'PZA', 1, '7501020515012', 0, 'S', 'LECHE ENTERA 1 LT');
INSERT INTO "Presentaciones" ("Presentacion", "Producto", "Unidad", "FactorConversion", "Codigo_Barras", "Porcentaje", "Vender", "Descripcion") VALUES (5, 5, 'KG', 1, 'QUESOFR', 0, 'S', 'QUESO FRESCO');
INSERT INTO "Presentaciones" ("Presentacion", "Producto", "Unidad", "FactorConversion", "Codigo_Barras", "Porcentaje", "Vender", "Descripcion") VALUES (6, 6, 'PZA', 1, '7502230941127', 0, 'S', 'CHOCOLATE ÑANDÚ 40 GR');
INSERT INTO "Presentaciones" ("Presentacion", "Producto", "Unidad", "FactorConversion", "Codigo_Barras", "Porcentaje", "Vender", "Descripcion") VALUES (7, 7, 'PZA', 1, '7501026027505', 0, 'S', 'JABÓN DE TOCADOR 150 GR');
INSERT INTO "Presentaciones" ("Presentacion", "Producto", "Unidad", "FactorConversion", "Codigo_Barras", "Porcentaje", "Vender", "Descripcion") VALUES (8, 8, 'PAQ', 1, '7501017360039', 0, 'S', 'PAPEL HIGIÉNICO 4 ROLLOS');
INSERT INTO "Presentaciones" ("Presentacion", "Producto", "Unidad", "FactorConversion", "Codigo_Barras", "Porcentaje", "Vender", "Descripcion") VALUES (9, 9, 'PZA', 1, 'CAFEXP', 0, 'S', 'CAFÉ EXPRESSO');
INSERT INTO "Presentaciones" ("Presentacion", "Producto", "Unidad", "FactorConversion", "Codigo_Barras", "Porcentaje", "Vender", "Descripcion") VALUES (10, 10, 'PZA', 1, 'VASO4', 0, 'S', 'VASO N. 4');
INSERT INTO "Presentaciones" ("Presentacion", "Producto", "Unidad", "FactorConversion", "Codigo_Barras", "Porcentaje", "Vender", "Descripcion") VALUES (11, 11, 'PZA', 1, 'TAPA4', 0, 'S', 'TAPA N.4');
INSERT INTO "Presentaciones" ("Presentacion", "Producto", "Unidad", "FactorConversion", "Codigo_Barras", "Porcentaje", "Vender", "Descripcion") VALUES (12, 12, 'PZA', 1, '7503018830014', 0, 'S', 'PODS (CAPSULA)');

INSERT INTO "Costos" ("Costo", "Producto", "Costo_Actual", "Costo_Promedio", "Costo_Ultima_Compra", "Iva", "Ieps", "Impuesto", "PorcMinimo", "AplicaCosto") VALUES (1, 1, 9.5, 9.5, 9.5, 16, 8, 0, 0, 0);
INSERT INTO "Costos" ("Costo", "Producto", "Costo_Actual", "Costo_Promedio", "Costo_Ultima_Compra", "Iva", "Ieps", "Impuesto", "PorcMinimo", "AplicaCosto") VALUES (2, 2, 32.4, 32.4, 32.4, 0, 0, 0, 0, 0);
INSERT INTO "Costos" ("Costo", "Producto", "Costo_Actual", "Costo_Promedio", "Costo_Ultima_Compra", "Iva", "Ieps", "Impuesto", "PorcMinimo", "AplicaCosto") VALUES (3, 3, 24.0, 24.0, 24.0, 0, 0, 0, 0, 0);
INSERT INTO "Costos" ("Costo", "Producto", "Costo_Actual", "Costo_Promedio", "Costo_Ultima_Compra", "Iva", "Ieps", "Impuesto", "PorcMinimo", "AplicaCosto") VALUES (4, 4, 21.3, 21.3, 21.3, 0, 0, 0, 0, 0);
INSERT INTO "Costos" ("Costo", "Producto", "Costo_Actual", "Costo_Promedio", "Costo_Ultima_Compra", "Iva", "Ieps", "Impuesto", "PorcMinimo", "AplicaCosto") VALUES (5, 5, 98.0, 98.0, 98.0, 0, 0, 0, 0, 0);
INSERT INTO "Costos" ("Costo", "Producto", "Costo_Actual", "Costo_Promedio", "Costo_Ultima_Compra", "Iva", "Ieps", "Impuesto", "PorcMinimo", "AplicaCosto") VALUES (6, 6, 11.2, 11.2, 11.2, 16, 8, 0, 0, 0);
INSERT INTO "Costos" ("Costo", "Producto", "Costo_Actual", "Costo_Promedio", "Costo_Ultima_Compra", "Iva", "Ieps", "Impuesto", "PorcMinimo", "AplicaCosto") VALUES (7, 7, 14.75, 14.75, 14.75, 16, 0, 0, 0, 0);
INSERT INTO "Costos" ("Costo", "Producto", "Costo_Actual", "Costo_Promedio", "Costo_Ultima_Compra", "Iva", "Ieps", "Impuesto", "PorcMinimo", "AplicaCosto") VALUES (8, 8, 28.9, 28.9, 28.9, 16, 0, 0, 0, 0);
INSERT INTO "Costos" ("Costo", "Producto", "Costo_Actual", "Costo_Promedio", "Costo_Ultima_Compra", "Iva", "Ieps", "Impuesto", "PorcMinimo", "AplicaCosto") VALUES (9, 9, 8.6, 8.6, 8.6, 16, 0, 0, 0, 0);
INSERT INTO "Costos" ("Costo", "Producto", "Costo_Actual", "Costo_Promedio", "Costo_Ultima_Compra", "Iva", "Ieps", "Impuesto", "PorcMinimo", "AplicaCosto") VALUES (10, 10, 1.15, 1.15, 1.15, 16, 0, 0, 0, 0);
INSERT INTO "Costos" ("Costo", "Producto", "Costo_Actual", "Costo_Promedio", "Costo_Ultima_Compra", "Iva", "Ieps", "Impuesto", "PorcMinimo", "AplicaCosto") VALUES (11, 11, 0.45, 0.45, 0.45, 16, 0, 0, 0, 0);
INSERT INTO "Costos" ("Costo", "Producto", "Costo_Actual", "Costo_Promedio", "Costo_Ultima_Compra", "Iva", "Ieps", "Impuesto", "PorcMinimo", "AplicaCosto") VALUES (12, 12, 6.3, 6.3, 6.3, 16, 0, 0, 0, 0);

INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (1, 1, 1, 15.00, 26.0335, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (2, 1, 2, 13.50, 13.4301, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (3, 1, 3, 12.00, 0.8268, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (4, 2, 1, 42.00, 29.6296, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (5, 2, 2, 39.00, 20.3704, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (6, 2, 3, 37.50, 15.7407, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (7, 3, 1, 31.00, 29.1667, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (8, 3, 2, 29.00, 20.8333, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (9, 3, 3, 28.00, 16.6667, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (10, 4, 1, 27.50, 29.108, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (11, 4, 2, 26.00, 22.0657, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (12, 4, 3, 25.00, 17.3709, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (13, 5, 1, 139.00, 41.8367, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (14, 5, 2, 129.00, 31.6327, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (15, 5, 3, 125.00, 27.551, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (16, 6, 1, 18.00, 28.2841, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (17, 6, 2, 16.50, 17.5937, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (18, 6, 3, 15.00, 6.9034, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (19, 7, 1, 21.00, 22.7352, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (20, 7, 2, 19.50, 13.9684, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (21, 7, 3, 18.00, 5.2016, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (22, 8, 1, 39.00, 16.3346, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (23, 8, 2, 36.00, 7.3858, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (24, 8, 3, 34.00, 1.4199, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (25, 9, 1, 35.00, 250.842, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (26, 9, 2, 35.00, 250.842, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (27, 9, 3, 30.00, 200.7217, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (28, 10, 1, 2.00, 49.925, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (29, 10, 2, 1.80, 34.9325, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (30, 10, 3, 1.60, 19.94, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (31, 11, 1, 1.00, 91.5709, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (32, 11, 2, 0.90, 72.4138, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (33, 11, 3, 0.80, 53.2567, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (34, 12, 1, 12.00, 64.2036, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (35, 12, 2, 11.00, 50.52, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (36, 12, 3, 10.00, 36.8363, 1);

ALTER SEQUENCE GEN_PRODUCTOS RESTART WITH 12;
ALTER SEQUENCE GEN_PRESENTACIONES RESTART WITH 12;
ALTER SEQUENCE GEN_COSTOS RESTART WITH 12;
ALTER SEQUENCE GEN_COSTO_PRECIO RESTART WITH 36;

INSERT INTO "Proveedores_Productos" ("Proveedor", "Producto", "Clav_Prod_Prov", "Ultimo_costo", "Fecha_Ultima_Compra", "Desc_ProvProd", "Desc_ProvProd1", "Desc_ProvProd2", "Desc_ProvProd3", "Desc_ProvProd4")
    VALUES (1, 2, 'CAN-1000', 32.4, DATE '2024-01-15', 0, 0, 0, 0, 0);

/* Kits, recipes and supplier links. The supplier and the oil named by the supplier-product
   template are here, so its sample row saves on the demo; the kit template's sample (a coffee
   with its cup, lid and pod) is left for the operator to save. DESPENSA BÁSICA is a kit of
   groceries, CAFÉ CON LECHE a recipe. */

INSERT INTO "Proveedores" ("Proveedor", "Nombre", "Apellido_Paterno", "Apellido_Materno", "Razon_Social", "RFC", "Direccion", "Colonia", "Cp", "Ciudad", "Estado", "Telefono_1", "Email", "Condicion_Pago", "Plazo", "Saldo_Actual", "Saldo_Acumulado", "Proveedor_Bloqueado", "FechaUltimaModificacion", "FechaAlta", "Ultima_Compra", "Ultimo_Pago", "Status")
    VALUES (2, 'JUAN', 'PÉREZ', 'PÉREZ', 'DISTRIBUIDORES PEREZ', 'DPE0501019X2', 'CALLE SIN NUMERO', 'MI COLONIA', '64000', 'MONTERREY', 'NUEVO LEON', '8112345678', 'ventas@distribuidoresperez.com', 'CREDITO', 15, 0, 0, '', DATE '2024-01-15', DATE '2024-01-15', DATE '2024-01-15', DATE '2024-01-15', 1);

INSERT INTO "Productos" ("Producto", "Clave_Producto", "Descripcion", "Descripcion1", "Grupo", "Division", "Marca", "Medida", "MedidaCompra", "Codigo_Barra", "Ubicacion", "Tipo_de_Producto", "Clasif1", "Clasif2", "Clasif3", "ClaveSAT", "Permitir_Negativos", "Status", "Comision", "Rangos", "Moneda", "MonedaCompra", "PesoTeorico", "PuntosCanje", "FechaUltimamodificacion")
    VALUES (13, 'ACSS20', 'ACEITE SAN SEBASTIAN 20/12/40ML', 'ACEITE SAN SEBASTIAN CAJA 20/12/40ML', 1, 1, 'GENERICA', 'PZA', 'PZA', '7501234500013', 'PASILLO 2', 'INVENTARIO', 'VENTA', 'NORMAL', '', '50151513', 'N', 1, 0, 'S', '1', 1, 0, 0, DATE '2024-01-15');
INSERT INTO "Productos" ("Producto", "Clave_Producto", "Descripcion", "Descripcion1", "Grupo", "Division", "Marca", "Medida", "MedidaCompra", "Codigo_Barra", "Ubicacion", "Tipo_de_Producto", "Clasif1", "Clasif2", "Clasif3", "ClaveSAT", "Permitir_Negativos", "Status", "Comision", "Rangos", "Moneda", "MonedaCompra", "PesoTeorico", "PuntosCanje", "FechaUltimamodificacion")
    VALUES (14, 'DESPBAS', 'DESPENSA BÁSICA', 'DESPENSA CON ACEITE, AZÚCAR Y DOS LECHES', 1, 1, 'GENERICA', 'PZA', 'PZA', 'DESPBAS', 'PASILLO 3', 'KIT', 'VENTA', 'NORMAL', '', '01010101', 'N', 1, 0, 'S', '1', 1, 0, 0, DATE '2024-01-15');
INSERT INTO "Productos" ("Producto", "Clave_Producto", "Descripcion", "Descripcion1", "Grupo", "Division", "Marca", "Medida", "MedidaCompra", "Codigo_Barra", "Ubicacion", "Tipo_de_Producto", "Clasif1", "Clasif2", "Clasif3", "ClaveSAT", "Permitir_Negativos", "Status", "Comision", "Rangos", "Moneda", "MonedaCompra", "PesoTeorico", "PuntosCanje", "FechaUltimamodificacion")
    VALUES (15, 'CAFLEC', 'CAFÉ CON LECHE', 'CAFÉ CON LECHE PARA LLEVAR', 5, 2, 'CAFÉ SIERRA', 'PZA', 'PZA', 'CAFLEC', 'CAJA', 'RECETA', 'VENTA', 'NORMAL', '', '90101501', 'N', 1, 0, 'S', '1', 1, 0, 0, DATE '2024-01-15');
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (13, 1, 1, 0, 0, DATE '2024-01-15', 50, 2, 5, 'PASILLO 2', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (13, 2, 1, 0, 0, DATE '2024-01-15', 50, 2, 5, 'PASILLO 2', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (14, 1, 1, 0, 0, DATE '2024-01-15', 50, 2, 5, 'PASILLO 3', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (14, 2, 1, 0, 0, DATE '2024-01-15', 50, 2, 5, 'PASILLO 3', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (15, 1, 5, 0, 0, DATE '2024-01-15', 50, 2, 5, 'CAJA', 1);
INSERT INTO "Existencias" ("Producto", "Almacen", "Grupo", "Existencia_Actual", "Existencia_Inicial", "Fecha_Inicio", "Stock_Maximo", "Stock_Minimo", "PuntoReorden", "Ubicacion", "Mostrar") VALUES (15, 2, 5, 0, 0, DATE '2024-01-15', 50, 2, 5, 'CAJA', 1);
INSERT INTO "Presentaciones" ("Presentacion", "Producto", "Unidad", "FactorConversion", "Codigo_Barras", "Porcentaje", "Vender", "Descripcion") VALUES (13, 13, 'PZA', 1, '7501234500013', 0, 'S', 'ACEITE SAN SEBASTIAN 20/12/40ML');
INSERT INTO "Presentaciones" ("Presentacion", "Producto", "Unidad", "FactorConversion", "Codigo_Barras", "Porcentaje", "Vender", "Descripcion") VALUES (14, 14, 'PZA', 1, 'DESPBAS', 0, 'S', 'DESPENSA BÁSICA');
INSERT INTO "Presentaciones" ("Presentacion", "Producto", "Unidad", "FactorConversion", "Codigo_Barras", "Porcentaje", "Vender", "Descripcion") VALUES (15, 15, 'PZA', 1, 'CAFLEC', 0, 'S', 'CAFÉ CON LECHE');
INSERT INTO "Costos" ("Costo", "Producto", "Costo_Actual", "Costo_Promedio", "Costo_Ultima_Compra", "Iva", "Ieps", "Impuesto", "PorcMinimo", "AplicaCosto") VALUES (13, 13, 2.4583, 2.4583, 2.4583, 16, 0, 0, 0, 0);
INSERT INTO "Costos" ("Costo", "Producto", "Costo_Actual", "Costo_Promedio", "Costo_Ultima_Compra", "Iva", "Ieps", "Impuesto", "PorcMinimo", "AplicaCosto") VALUES (14, 14, 108.1, 108.1, 108.1, 0, 0, 0, 0, 0);
INSERT INTO "Costos" ("Costo", "Producto", "Costo_Actual", "Costo_Promedio", "Costo_Ultima_Compra", "Iva", "Ieps", "Impuesto", "PorcMinimo", "AplicaCosto") VALUES (15, 15, 6.1, 6.1, 6.1, 16, 0, 0, 0, 0);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (37, 13, 1, 4.00, 40.2708, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (38, 13, 2, 3.60, 26.2437, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (39, 13, 3, 3.40, 19.2301, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (40, 14, 1, 135.00, 24.8844, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (41, 14, 2, 128.00, 18.4089, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (42, 14, 3, 125.00, 15.6337, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (43, 15, 1, 42.00, 493.5557, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (44, 15, 2, 40.00, 465.2911, 1);
INSERT INTO "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta", "Factor_utilidad", "Rango_Menor") VALUES (45, 15, 3, 38.00, 437.0266, 1);

/* The factors above are rounded for the eye; the store keeps each as the cost update computes it
   for the margin type 0 (markup on the taxed cost), in doubles and to the last digit, so an export
   and re-import of the costs leaves every Factor_utilidad as it is. */
UPDATE "Costo_Precio" cp SET "Factor_utilidad" = (
    SELECT (CAST(cp."Precio_Venta" AS DOUBLE PRECISION) - t.taxed) * 100e0 / t.taxed
    FROM (SELECT k.costo, k.t1 + k.t1 * (k.ieps / 100e0) AS taxed
          FROM (SELECT c."Costo" AS costo,
                       CAST(c."Costo_Actual" AS DOUBLE PRECISION) +
                           CAST(c."Costo_Actual" AS DOUBLE PRECISION) *
                               (CAST(c."Iva" AS DOUBLE PRECISION) / 100e0) AS t1,
                       CAST(c."Ieps" AS DOUBLE PRECISION) AS ieps
                FROM "Costos" c) k) t
    WHERE t.costo = cp."Costo");

ALTER SEQUENCE GEN_PRODUCTOS RESTART WITH 15;
ALTER SEQUENCE GEN_PRESENTACIONES RESTART WITH 15;
ALTER SEQUENCE GEN_COSTOS RESTART WITH 15;
ALTER SEQUENCE GEN_COSTO_PRECIO RESTART WITH 45;

/* Each line: the kit, a component, its quantity, the amount, automatic, the component's price
   in list 1 and its unit. */
INSERT INTO "Kits" ("Kit", "Producto", "Cantidad", "Importe", "CalculoAutomatico", "Precio", "Unidad") VALUES (14, 2, 1, 42.0, 1, 42.00, 'PZA');
INSERT INTO "Kits" ("Kit", "Producto", "Cantidad", "Importe", "CalculoAutomatico", "Precio", "Unidad") VALUES (14, 3, 1, 31.0, 1, 31.00, 'KG');
INSERT INTO "Kits" ("Kit", "Producto", "Cantidad", "Importe", "CalculoAutomatico", "Precio", "Unidad") VALUES (14, 4, 2, 55.0, 1, 27.50, 'PZA');
INSERT INTO "Kits" ("Kit", "Producto", "Cantidad", "Importe", "CalculoAutomatico", "Precio", "Unidad") VALUES (15, 10, 1, 2.0, 1, 2.00, 'PZA');
INSERT INTO "Kits" ("Kit", "Producto", "Cantidad", "Importe", "CalculoAutomatico", "Precio", "Unidad") VALUES (15, 11, 1, 1.0, 1, 1.00, 'PZA');
INSERT INTO "Kits" ("Kit", "Producto", "Cantidad", "Importe", "CalculoAutomatico", "Precio", "Unidad") VALUES (15, 12, 0.014, 0.168, 1, 12.00, 'PZA');
INSERT INTO "Kits" ("Kit", "Producto", "Cantidad", "Importe", "CalculoAutomatico", "Precio", "Unidad") VALUES (15, 4, 0.2, 5.5, 1, 27.50, 'PZA');

INSERT INTO "Proveedores_Productos" ("Proveedor", "Producto", "Clav_Prod_Prov", "Ultimo_costo", "Fecha_Ultima_Compra", "Desc_ProvProd", "Desc_ProvProd1", "Desc_ProvProd2", "Desc_ProvProd3", "Desc_ProvProd4")
    VALUES (2, 3, 'AZ-1000', 24.0, DATE '2024-01-15', 5, 0, 0, 0, 0);
INSERT INTO "Proveedores_Productos" ("Proveedor", "Producto", "Clav_Prod_Prov", "Ultimo_costo", "Fecha_Ultima_Compra", "Desc_ProvProd", "Desc_ProvProd1", "Desc_ProvProd2", "Desc_ProvProd3", "Desc_ProvProd4")
    VALUES (2, 6, 'CH-40', 11.2, DATE '2024-01-15', 2.5, 1, 0, 0, 0);
INSERT INTO "Proveedores_Productos" ("Proveedor", "Producto", "Clav_Prod_Prov", "Ultimo_costo", "Fecha_Ultima_Compra", "Desc_ProvProd", "Desc_ProvProd1", "Desc_ProvProd2", "Desc_ProvProd3", "Desc_ProvProd4")
    VALUES (1, 4, 'LE-1000', 21.3, DATE '2024-01-15', 0, 0, 0, 0, 0);
