-- the orders of one customer
/* a block comment
   over lines */
CREATE OR REPLACE PROCEDURE list_orders (p_id IN NUMBER) IS
  v_total  NUMBER(10, 2) := 0;
  v_name   VARCHAR2(40) := 'O''Brien';
  v_flag   BOOLEAN := FALSE;
BEGIN
  SELECT SUM(amount), MAX(name) INTO v_total, v_name
    FROM orders WHERE customer_id = p_id AND amount > 1.5e2;
  DBMS_OUTPUT.PUT_LINE(TO_CHAR(v_total) || ' ' || NVL(v_name, "none"));
  EXPLAIN PLAN INTO toad_plan_table FOR SELECT * FROM dual;
EXCEPTION
  WHEN NO_DATA_FOUND THEN
    RAISE_APPLICATION_ERROR(-20001, 'no orders');
END list_orders;
/
