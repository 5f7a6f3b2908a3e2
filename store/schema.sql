/* Store schema of the point-of-sale database, as far as the import touches it.
   Run on an empty database whose default character set is ISO8859_1, either by the
   program (DemoStore) or by hand:  isql-fb -q -ch UTF8 -i store/schema.sql /path/tienda.fdb
   Keys that the database assigns come from a generator through a BEFORE INSERT trigger;
   the others are supplied by whoever inserts the row. */

/* Catalogues read at start-up */

CREATE TABLE "Precios" (
    "Precio"            INTEGER NOT NULL,
    "Nombre"            VARCHAR(30) NOT NULL,
    "Status"            SMALLINT DEFAULT 1 NOT NULL,
    CONSTRAINT "PK_Precios" PRIMARY KEY ("Precio")
);

CREATE TABLE "almacenes" (
    "Almacen"           INTEGER NOT NULL,
    "Nombre"            VARCHAR(30) NOT NULL,
    "Direccion"         VARCHAR(150),
    "Status"            SMALLINT DEFAULT 1 NOT NULL,
    CONSTRAINT "PK_almacenes" PRIMARY KEY ("Almacen")
);

CREATE TABLE "Sistema" (
    "Sistema"           INTEGER NOT NULL,
    "Empresa"           VARCHAR(150),
    "RFC"               VARCHAR(13),
    "Tipo_Margen"       SMALLINT DEFAULT 0 NOT NULL,
    "Iva_Default"       NUMERIC(9,4) DEFAULT 16,
    "Version_BD"        VARCHAR(20),
    CONSTRAINT "PK_Sistema" PRIMARY KEY ("Sistema")
);

CREATE TABLE "Productos_Usos" (
    "Uso"               INTEGER NOT NULL,
    "Nombre"            VARCHAR(20) NOT NULL,
    CONSTRAINT "PK_Productos_Usos" PRIMARY KEY ("Uso")
);

CREATE TABLE "Productos_Tipos" (
    "Tipo"              INTEGER NOT NULL,
    "Nombre"            VARCHAR(20) NOT NULL,
    CONSTRAINT "PK_Productos_Tipos" PRIMARY KEY ("Tipo")
);

CREATE TABLE "Unidades" (
    "Unidad"            VARCHAR(10) NOT NULL,
    "Descripcion"       VARCHAR(40),
    CONSTRAINT "PK_Unidades" PRIMARY KEY ("Unidad")
);

CREATE TABLE "ProductosSAT" (
    "ID"                INTEGER NOT NULL,
    "ClaveSAT"          VARCHAR(10) NOT NULL,
    "Descripcion"       VARCHAR(250),
    CONSTRAINT "PK_ProductosSAT" PRIMARY KEY ("ID")
);
CREATE INDEX "IDX_ProductosSAT_Clave" ON "ProductosSAT" ("ClaveSAT");

/* Product catalogues */

CREATE TABLE "Grupos" (
    "Grupo"                   INTEGER NOT NULL,
    "Nombre"                  VARCHAR(60) NOT NULL,
    "Status"                  SMALLINT DEFAULT 1 NOT NULL,
    "Comision"                NUMERIC(9,4) DEFAULT 0,
    "FechaUltimaModificacion" DATE,
    "FechaAlta"               DATE,
    "Familia"                 INTEGER DEFAULT 1,
    CONSTRAINT "PK_Grupos" PRIMARY KEY ("Grupo")
);
CREATE INDEX "IDX_Grupos_Nombre" ON "Grupos" ("Nombre");

CREATE TABLE "Divisiones" (
    "Division"          INTEGER NOT NULL,
    "Nombre"            VARCHAR(30) NOT NULL,
    "Status"            SMALLINT DEFAULT 1 NOT NULL,
    CONSTRAINT "PK_Divisiones" PRIMARY KEY ("Division")
);
CREATE INDEX "IDX_Divisiones_Nombre" ON "Divisiones" ("Nombre");

CREATE TABLE "Marcas" (
    "Posicion"          INTEGER DEFAULT 1,
    "Marca"             VARCHAR(20) NOT NULL,
    CONSTRAINT "PK_Marcas" PRIMARY KEY ("Marca")
);

CREATE TABLE "Ubicaciones" (
    "Ubicacion"         VARCHAR(30) NOT NULL,
    "Descripcion"       VARCHAR(60),
    CONSTRAINT "PK_Ubicaciones" PRIMARY KEY ("Ubicacion")
);

/* Products and what hangs on them */

CREATE TABLE "Productos" (
    "Producto"                INTEGER NOT NULL,
    "Clave_Producto"          VARCHAR(30) NOT NULL,
    "Descripcion"             VARCHAR(100) NOT NULL,
    "Descripcion1"            VARCHAR(250),
    "Grupo"                   INTEGER DEFAULT 0,
    "Division"                INTEGER DEFAULT 0,
    "Marca"                   VARCHAR(20),
    "Medida"                  VARCHAR(10),
    "MedidaCompra"            VARCHAR(10),
    "Codigo_Barra"            VARCHAR(30),
    "Ubicacion"               VARCHAR(30),
    "Tipo_de_Producto"        VARCHAR(20),
    "Clasif1"                 VARCHAR(20),
    "Clasif2"                 VARCHAR(20),
    "Clasif3"                 VARCHAR(20),
    "ClaveSAT"                VARCHAR(10),
    "Permitir_Negativos"      CHAR(1) DEFAULT 'S',
    "Status"                  SMALLINT DEFAULT 1 NOT NULL,
    "Comision"                NUMERIC(9,4) DEFAULT 0,
    "Rangos"                  CHAR(1) DEFAULT 'N',
    "Moneda"                  VARCHAR(5) DEFAULT '1',
    "MonedaCompra"            SMALLINT DEFAULT 1,
    "PesoTeorico"             NUMERIC(18,4) DEFAULT 0,
    "PuntosCanje"             INTEGER DEFAULT 0,
    "FechaUltimamodificacion" DATE,
    CONSTRAINT "PK_Productos" PRIMARY KEY ("Producto"),
    CONSTRAINT "UQ_Productos_Clave" UNIQUE ("Clave_Producto")
);
CREATE INDEX "IDX_Productos_Descripcion" ON "Productos" ("Descripcion");
CREATE INDEX "IDX_Productos_Grupo" ON "Productos" ("Grupo");

CREATE TABLE "Existencias" (
    "Producto"           INTEGER NOT NULL,
    "Almacen"            INTEGER NOT NULL,
    "Grupo"              INTEGER DEFAULT 0,
    "Existencia_Actual"  NUMERIC(18,4) DEFAULT 0,
    "Existencia_Inicial" NUMERIC(18,4) DEFAULT 0,
    "Fecha_Inicio"       DATE,
    "Stock_Maximo"       NUMERIC(18,4) DEFAULT 0,
    "Stock_Minimo"       NUMERIC(18,4) DEFAULT 0,
    "PuntoReorden"       NUMERIC(18,4) DEFAULT 0,
    "Ubicacion"          VARCHAR(30),
    "Mostrar"            SMALLINT DEFAULT 1,
    CONSTRAINT "PK_Existencias" PRIMARY KEY ("Producto", "Almacen")
);
CREATE INDEX "IDX_Existencias_Grupo" ON "Existencias" ("Grupo");

CREATE TABLE "Presentaciones" (
    "Presentacion"      INTEGER NOT NULL,
    "Producto"          INTEGER NOT NULL,
    "Unidad"            VARCHAR(10) NOT NULL,
    "FactorConversion"  NUMERIC(18,6) DEFAULT 1,
    "Codigo_Barras"     VARCHAR(30),
    "Porcentaje"        NUMERIC(9,4) DEFAULT 0,
    "Vender"            CHAR(1) DEFAULT 'S',
    "Descripcion"       VARCHAR(100),
    CONSTRAINT "PK_Presentaciones" PRIMARY KEY ("Presentacion")
);
CREATE INDEX "IDX_Presentaciones_Producto" ON "Presentaciones" ("Producto", "Unidad");
CREATE INDEX "IDX_Presentaciones_Codigo" ON "Presentaciones" ("Codigo_Barras");

/* A product may hold more than one cost row; the first one found is its cost. */
CREATE TABLE "Costos" (
    "Costo"               INTEGER NOT NULL,
    "Producto"            INTEGER NOT NULL,
    "Costo_Actual"        NUMERIC(18,4) DEFAULT 0,
    "Costo_Promedio"      NUMERIC(18,4) DEFAULT 0,
    "Costo_Ultima_Compra" NUMERIC(18,4) DEFAULT 0,
    "Iva"                 NUMERIC(9,4) DEFAULT 0,
    "Ieps"                NUMERIC(9,4) DEFAULT 0,
    "Impuesto"            NUMERIC(9,4) DEFAULT 0,
    "PorcMinimo"          NUMERIC(9,4) DEFAULT 0,
    "AplicaCosto"         SMALLINT DEFAULT 0,
    CONSTRAINT "PK_Costos" PRIMARY KEY ("Costo")
);
CREATE INDEX "IDX_Costos_Producto" ON "Costos" ("Producto");

CREATE TABLE "Costo_Precio" (
    "Partida"           INTEGER NOT NULL,
    "Costo"             INTEGER NOT NULL,
    "Precio"            INTEGER NOT NULL,
    "Precio_Venta"      NUMERIC(18,4) DEFAULT 0,
    "Factor_utilidad"   DOUBLE PRECISION DEFAULT 0,
    "Rango_Menor"       NUMERIC(18,4) DEFAULT 0,
    CONSTRAINT "PK_Costo_Precio" PRIMARY KEY ("Partida")
);
CREATE INDEX "IDX_Costo_Precio_Costo" ON "Costo_Precio" ("Costo", "Precio");

CREATE TABLE "Kits" (
    "Kit"               INTEGER NOT NULL,
    "Producto"          INTEGER NOT NULL,
    "Cantidad"          NUMERIC(18,6) DEFAULT 0,
    "Importe"           NUMERIC(18,4) DEFAULT 0,
    "CalculoAutomatico" SMALLINT DEFAULT 1,
    "Precio"            NUMERIC(18,4) DEFAULT 0,
    "Unidad"            VARCHAR(10),
    CONSTRAINT "PK_Kits" PRIMARY KEY ("Kit", "Producto")
);
/* The kits a product is part of. */
CREATE INDEX "IDX_Kits_Producto" ON "Kits" ("Producto");

/* People and companies */

CREATE TABLE "Zonas" (
    "Zona"              INTEGER NOT NULL,
    "Nombre"            VARCHAR(20) NOT NULL,
    "Status"            SMALLINT DEFAULT 1 NOT NULL,
    CONSTRAINT "PK_Zonas" PRIMARY KEY ("Zona")
);
CREATE INDEX "IDX_Zonas_Nombre" ON "Zonas" ("Nombre");

CREATE TABLE "Empleados" (
    "Empleado"          INTEGER NOT NULL,
    "Nombre"            VARCHAR(60),
    "Apellido_Paterno"  VARCHAR(40),
    "Apellido_Materno"  VARCHAR(40),
    "Direccion"         VARCHAR(150),
    "Telefono"          VARCHAR(20),
    "Fecha_Entrada"     TIMESTAMP,
    "Fecha_Vencimiento" TIMESTAMP,
    "Edad"              SMALLINT DEFAULT 0,
    "Usuario"           VARCHAR(20) NOT NULL,
    "Password"          VARCHAR(20),
    "Puesto"            VARCHAR(30),
    "Area_Trabajo"      VARCHAR(30),
    "Acumulado"         NUMERIC(18,4) DEFAULT 0,
    "Comision"          NUMERIC(9,4) DEFAULT 0,
    "Status"            SMALLINT DEFAULT 1 NOT NULL,
    CONSTRAINT "PK_Empleados" PRIMARY KEY ("Empleado"),
    CONSTRAINT "UQ_Empleados_Usuario" UNIQUE ("Usuario")
);
CREATE INDEX "IDX_Empleados_Nombre" ON "Empleados" ("Nombre");

CREATE TABLE "Clientes" (
    "Cliente"           INTEGER NOT NULL,
    "ClavClie"          VARCHAR(20),
    "Nombre"            VARCHAR(60),
    "Apellido_Paterno"  VARCHAR(40),
    "Apellido_Materno"  VARCHAR(40),
    "Razon_Social"      VARCHAR(150),
    "RFC"               VARCHAR(13),
    "Curp"              VARCHAR(18),
    "Direccion"         VARCHAR(150),
    "Colonia"           VARCHAR(60),
    "Cp"                VARCHAR(10),
    "Ciudad"            VARCHAR(60),
    "Estado"            VARCHAR(60),
    "Telefono_1"        VARCHAR(20),
    "Telefono_2"        VARCHAR(20),
    "Celular"           VARCHAR(20),
    "Email"             VARCHAR(100),
    "Condicion_de_Pago" VARCHAR(20),
    "Ultima_Compra"     DATE,
    "Ultimo_Pago"       DATE,
    "Cumple"            DATE,
    "Fecha_Cambio"      DATE,
    "Saldo_Actual"      NUMERIC(18,4) DEFAULT 0,
    "Saldo_Acumulado"   NUMERIC(18,4) DEFAULT 0,
    "Saldo_Inicial"     NUMERIC(18,4) DEFAULT 0,
    "Limite_Saldo"      NUMERIC(18,4) DEFAULT 0,
    "Limite"            NUMERIC(18,4) DEFAULT 0,
    "Inicial"           NUMERIC(18,4) DEFAULT 0,
    "Cliente_Bloqueado" CHAR(1),
    "Precio"            VARCHAR(5) DEFAULT '1',
    "Descuento"         NUMERIC(9,4) DEFAULT 0,
    "Comision"          NUMERIC(9,4) DEFAULT 0,
    "PlazoCxC"          INTEGER DEFAULT 0,
    "Kilometraje"       INTEGER DEFAULT 0,
    "Empleado"          INTEGER DEFAULT 0,
    "Zona"              INTEGER DEFAULT 0,
    "Pers_Pagos"        VARCHAR(60),
    "Pers_Ventas"       VARCHAR(60),
    "Pers_Aten"         VARCHAR(60),
    "Observaciones"     VARCHAR(250),
    "NumCtaPagoTD"      VARCHAR(20),
    "FormaPago"         VARCHAR(30),
    "Clave_Forma_Pago"  VARCHAR(2),
    "Condicion_CFDI"    VARCHAR(3),
    "UsoCFDI"           VARCHAR(5),
    "Status"            SMALLINT DEFAULT 1 NOT NULL,
    CONSTRAINT "PK_Clientes" PRIMARY KEY ("Cliente")
);
CREATE INDEX "IDX_Clientes_Razon_Social" ON "Clientes" ("Razon_Social");
CREATE INDEX "IDX_Clientes_RFC" ON "Clientes" ("RFC");

CREATE TABLE "Proveedores" (
    "Proveedor"               INTEGER NOT NULL,
    "Nombre"                  VARCHAR(60),
    "Apellido_Paterno"        VARCHAR(40),
    "Apellido_Materno"        VARCHAR(40),
    "Razon_Social"            VARCHAR(150),
    "RFC"                     VARCHAR(13),
    "Direccion"               VARCHAR(150),
    "Colonia"                 VARCHAR(60),
    "Cp"                      VARCHAR(10),
    "Ciudad"                  VARCHAR(60),
    "Estado"                  VARCHAR(60),
    "Telefono_1"              VARCHAR(20),
    "Email"                   VARCHAR(100),
    "Condicion_Pago"          VARCHAR(20),
    "Plazo"                   INTEGER DEFAULT 0,
    "Saldo_Actual"            NUMERIC(18,4) DEFAULT 0,
    "Saldo_Acumulado"         NUMERIC(18,4) DEFAULT 0,
    "Proveedor_Bloqueado"     CHAR(1),
    "FechaUltimaModificacion" DATE,
    "FechaAlta"               DATE,
    "Ultima_Compra"           DATE,
    "Ultimo_Pago"             DATE,
    "Status"                  SMALLINT DEFAULT 1 NOT NULL,
    CONSTRAINT "PK_Proveedores" PRIMARY KEY ("Proveedor")
);
CREATE INDEX "IDX_Proveedores_Razon_Social" ON "Proveedores" ("Razon_Social");
CREATE INDEX "IDX_Proveedores_RFC" ON "Proveedores" ("RFC");

CREATE TABLE "Proveedores_Productos" (
    "Proveedor"           INTEGER NOT NULL,
    "Producto"            INTEGER NOT NULL,
    "Clav_Prod_Prov"      VARCHAR(30),
    "Ultimo_costo"        NUMERIC(18,4) DEFAULT 0,
    "Fecha_Ultima_Compra" DATE,
    "Desc_ProvProd"       NUMERIC(9,4) DEFAULT 0,
    "Desc_ProvProd1"      NUMERIC(9,4) DEFAULT 0,
    "Desc_ProvProd2"      NUMERIC(9,4) DEFAULT 0,
    "Desc_ProvProd3"      NUMERIC(9,4) DEFAULT 0,
    "Desc_ProvProd4"      NUMERIC(9,4) DEFAULT 0,
    CONSTRAINT "PK_Proveedores_Productos" PRIMARY KEY ("Proveedor", "Producto")
);
/* The suppliers of a product. */
CREATE INDEX "IDX_Proveedores_Productos_Prod" ON "Proveedores_Productos" ("Producto");

/* Characteristics */

CREATE TABLE "Tipo_Caracteristicas" (
    "Id"                INTEGER NOT NULL,
    "Descripcion"       VARCHAR(40) NOT NULL,
    CONSTRAINT "PK_Tipo_Caracteristicas" PRIMARY KEY ("Id")
);
CREATE INDEX "IDX_Tipo_Caract_Descripcion" ON "Tipo_Caracteristicas" ("Descripcion");

CREATE TABLE "Caracteristicas" (
    "Id"                INTEGER NOT NULL,
    "Clave"             VARCHAR(20) NOT NULL,
    "Descripcion"       VARCHAR(60),
    "Tipo"              INTEGER DEFAULT 0,
    CONSTRAINT "PK_Caracteristicas" PRIMARY KEY ("Id")
);
CREATE INDEX "IDX_Caracteristicas_Clave" ON "Caracteristicas" ("Clave");

CREATE TABLE "Caracteristicas_Grupo" (
    "Caracteristica"    INTEGER NOT NULL,
    "Grupo"             INTEGER NOT NULL,
    CONSTRAINT "PK_Caracteristicas_Grupo" PRIMARY KEY ("Caracteristica", "Grupo")
);

/* Keys assigned by the database */

CREATE SEQUENCE GEN_PRODUCTOS;
CREATE SEQUENCE GEN_DIVISIONES;
CREATE SEQUENCE GEN_PRESENTACIONES;
CREATE SEQUENCE GEN_COSTOS;
CREATE SEQUENCE GEN_COSTO_PRECIO;
CREATE SEQUENCE GEN_ZONAS;
CREATE SEQUENCE GEN_CLIENTES;
CREATE SEQUENCE GEN_TIPO_CARACTERISTICAS;
CREATE SEQUENCE GEN_CARACTERISTICAS;

SET TERM ^ ;

CREATE TRIGGER PRODUCTOS_BI FOR "Productos" ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW."Producto" IS NULL OR NEW."Producto" = 0) THEN
        NEW."Producto" = NEXT VALUE FOR GEN_PRODUCTOS;
END^

CREATE TRIGGER DIVISIONES_BI FOR "Divisiones" ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW."Division" IS NULL OR NEW."Division" = 0) THEN
        NEW."Division" = NEXT VALUE FOR GEN_DIVISIONES;
END^

CREATE TRIGGER PRESENTACIONES_BI FOR "Presentaciones" ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW."Presentacion" IS NULL OR NEW."Presentacion" = 0) THEN
        NEW."Presentacion" = NEXT VALUE FOR GEN_PRESENTACIONES;
END^

CREATE TRIGGER COSTOS_BI FOR "Costos" ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW."Costo" IS NULL OR NEW."Costo" = 0) THEN
        NEW."Costo" = NEXT VALUE FOR GEN_COSTOS;
END^

CREATE TRIGGER COSTO_PRECIO_BI FOR "Costo_Precio" ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW."Partida" IS NULL OR NEW."Partida" = 0) THEN
        NEW."Partida" = NEXT VALUE FOR GEN_COSTO_PRECIO;
END^

CREATE TRIGGER ZONAS_BI FOR "Zonas" ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW."Zona" IS NULL OR NEW."Zona" = 0) THEN
        NEW."Zona" = NEXT VALUE FOR GEN_ZONAS;
END^

CREATE TRIGGER CLIENTES_BI FOR "Clientes" ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW."Cliente" IS NULL OR NEW."Cliente" = 0) THEN
        NEW."Cliente" = NEXT VALUE FOR GEN_CLIENTES;
END^

CREATE TRIGGER TIPO_CARACTERISTICAS_BI FOR "Tipo_Caracteristicas" ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW."Id" IS NULL OR NEW."Id" = 0) THEN
        NEW."Id" = NEXT VALUE FOR GEN_TIPO_CARACTERISTICAS;
END^

CREATE TRIGGER CARACTERISTICAS_BI FOR "Caracteristicas" ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (NEW."Id" IS NULL OR NEW."Id" = 0) THEN
        NEW."Id" = NEXT VALUE FOR GEN_CARACTERISTICAS;
END^

SET TERM ; ^
